/*
 * Checks how RTF bytes become runs of text with formats, and how those runs reach the editor.
 * readRtf gives an empty optional for input it refuses; otherwise the tests join the runs, or look
 * up the format of one of them, and loadRtf puts the document into a RichEdit. Runs hold a break
 * as \n while the editor reports CR LF, so expected texts are converted before they are compared
 * with an editor. openAndSave follows the whole path through the main window, from a file on disk
 * to the bytes saved over it.
 */
#include "MainFormFixture.h"
#include "platform/Cp932.h"
#include "platform/RichEdit.h"
#include "platform/RtfReader.h"

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>

namespace {

// Joining the runs keeps the text checks independent of where the reader splits them.
QString plainText(const RtfDocument& document)
{
    QString text;
    for (const RtfRun& run : document.runs)
        text += run.text;
    return text;
}

// The format of the run that holds fragment; an empty format when none holds it.
QTextCharFormat formatOf(const RtfDocument& document, const QString& fragment)
{
    // The first match wins and the fragment must lie within one run, so callers pick text that is
    // unique and has a single format.
    for (const RtfRun& run : document.runs)
        if (run.text.contains(fragment))
            return run.format;
    // The warning tells a missing fragment apart from a run that really has no format, since both
    // return the same value.
    qWarning() << "no run holds" << fragment;
    return QTextCharFormat();
}

// The format the editor shows for the character at an editor position.
QTextCharFormat formatInEditor(const RichEdit& edit, qsizetype position)
{
    QTextCursor cursor(edit.document());
    // QTextCursor::charFormat describes the character before the cursor, so the cursor goes one
    // past the wanted one.
    cursor.setPosition(edit.toDocumentPosition(position) + 1);
    return cursor.charFormat();
}

// What a word processor on a Japanese system writes: a CP932 font table name, \'hh text in a
// charset 128 font, \u with a one-character fallback, colours, sizes and styles.
const QByteArray kFormatted =
    "{\\rtf1\\ansi\\ansicpg932\\deff0\\deflang1033\\deflangfe1041"
    "{\\fonttbl{\\f0\\fnil\\fcharset128 \\'82\\'6c\\'82\\'72 \\'96\\'be\\'92\\'a9;}"
    "{\\f1\\fswiss\\fcharset0 Arial;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
    "{\\*\\generator Riched20 10.0.19041;}\\viewkind4\\uc1 \r\n"
    "\\pard\\sa200\\sl276\\slmult1\\qc\\f0\\fs24 \\'93\\'fa\\'96\\'7b\\'8c\\'ea\\b "
    "\\'91\\'be\\'8e\\'9a"
    "\\b0\\par\r\n"
    "\\cf1\\f1\\fs36 Red big\\cf0\\fs24\\line\r\n"
    "\\i\\ul\\strike ab\\i0\\ulnone\\strike0\\tab\\f0\\u12354?\\u12356?\\cf2\\highlight1 x\\par\r\n"
    "}\r\n";

const QString kFormattedText = u"日本語太字\nRed big\nab\tあいx\n"_qs;

} // namespace

class TestRtfReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsFormattedJapaneseDocument()
    {
        const std::optional<RtfDocument> document = readRtf(kFormatted);
        // QVERIFY leaves the slot on failure, which keeps the dereferences below from touching an
        // empty optional.
        QVERIFY(document);
        QCOMPARE(plainText(*document), kFormattedText);

        const QTextCharFormat japanese = formatOf(*document, u"日本語"_qs);
        // The font name is itself written as \'hh bytes and decoded by the font's charset 128: 82
        // 6C is Ｍ and 82 72 is Ｓ, both full-width.
        QCOMPARE(japanese.fontFamilies().toStringList(), QStringList{u"ＭＳ 明朝"_qs});
        // \fs counts half points, so 24 is 12 points and 36 further down is 18.
        QCOMPARE(japanese.fontPointSize(), 12.0);
        QVERIFY(japanese.fontWeight() != QFont::Bold);
        // \b takes effect in the middle of the line, so these characters must land in a run of
        // their own.
        QCOMPARE(formatOf(*document, u"太字"_qs).fontWeight(), int(QFont::Bold));

        const QTextCharFormat red = formatOf(*document, u"Red big"_qs);
        // The colour table starts with an empty entry, index 0. That makes \cf1 red and \cf2 blue.
        QCOMPARE(red.foreground().color(), QColor(255, 0, 0));
        QCOMPARE(red.fontPointSize(), 18.0);
        QCOMPARE(red.fontFamilies().toStringList(), QStringList{u"Arial"_qs});

        const QTextCharFormat styled = formatOf(*document, u"ab"_qs);
        QVERIFY(styled.fontItalic());
        QVERIFY(styled.fontUnderline());
        QVERIFY(styled.fontStrikeOut());
        // \cf0 selects the empty entry and must leave the property unset rather than set black, so
        // that the editor's own text colour applies.
        QVERIFY(!styled.hasProperty(QTextFormat::ForegroundBrush));

        const QTextCharFormat unicode = formatOf(*document, u"あい"_qs);
        QCOMPARE(unicode.fontFamilies().toStringList(), QStringList{u"ＭＳ 明朝"_qs});
        QVERIFY(!unicode.fontItalic() && !unicode.fontUnderline() && !unicode.fontStrikeOut());

        const QTextCharFormat marked = formatOf(*document, u"x"_qs);
        QCOMPARE(marked.foreground().color(), QColor(0, 0, 255));
        // \highlight indexes the same colour table as \cf, so 1 is red again.
        QCOMPARE(marked.background().color(), QColor(255, 0, 0));
    }

    void loadsRunsIntoEditor()
    {
        RichEdit edit;
        // Old text and a set modified flag are there to show that loading replaces the one and
        // resets the other.
        edit.setPlainText(u"old text"_qs);
        edit.setModified(true);
        loadRtf(edit, *readRtf(kFormatted));

        QString expected = kFormattedText;
        expected.replace(u"\n"_qs, u"\r\n"_qs);
        QCOMPARE(edit.text(), expected);
        // Three breaks make four blocks. The last block is empty and does not count as a line.
        QCOMPARE(edit.logicalLineCount(), 3);
        QCOMPARE(edit.document()->blockCount(), 4); // breaks are real blocks, not U+2028
        QVERIFY(!edit.isModified());
        QVERIFY(!edit.document()->isUndoAvailable());
        QCOMPARE(edit.selStart(), 0);

        // An index into the CR LF text is already an editor position, because both count a break
        // as two.
        QCOMPARE(formatInEditor(edit, expected.indexOf(u'太')).fontWeight(), int(QFont::Bold));
        QVERIFY(formatInEditor(edit, expected.indexOf(u'語')).fontWeight() != QFont::Bold);
        QCOMPARE(formatInEditor(edit, expected.indexOf(u"Red"_qs)).foreground().color(),
                 QColor(255, 0, 0));
        QCOMPARE(formatInEditor(edit, expected.indexOf(u'x')).background().color(),
                 QColor(255, 0, 0));
    }

    void plainTextAfterRtfCarriesNoFormat()
    {
        const RtfDocument bold =
            *readRtf("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\b\\cf1 bold}");
        RichEdit edit;
        loadRtf(edit, bold);
        // The new text takes the place of bold red text and must not inherit its format.
        edit.setText(u"plain"_qs);
        QTextCharFormat format = formatInEditor(edit, 0);
        QVERIFY(format.fontWeight() != QFont::Bold);
        QVERIFY(!format.hasProperty(QTextFormat::ForegroundBrush));

        // Loaded again because setText has just removed the formats. An emptied document still
        // keeps a character format for the next insertion, so clearText has to reset that too.
        loadRtf(edit, bold);
        edit.clearText();
        edit.textCursor().insertText(u"typed"_qs);
        format = formatInEditor(edit, 0);
        QVERIFY(format.fontWeight() != QFont::Bold);
        QVERIFY(!format.hasProperty(QTextFormat::ForegroundBrush));
    }

    // Opening through the main window: formats shown, kept bytes told once, plain text saved.
    void openAndSave_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("toldInvalid");
        QTest::addColumn<QByteArray>("saved");

        QString formatted = kFormattedText;
        formatted.replace(u"\n"_qs, u"\r\n"_qs);
        // Saving writes the text alone, encoded as CP932; the formats are shown in the editor but
        // do not reach the file.
        QTest::newRow("formatted")
            << kFormatted << formatted << false << Cp932::encode(formatted).bytes;
        // FF is no CP932 character and 82 is a lead byte with no trail. Each is kept as U+F700
        // plus its value, F7FF and F782, and is written back as the same byte.
        QTest::newRow("bytes that are not CP932")
            << QByteArray("{\\rtf1\\ansicpg932 a\\'ff\\'82}") << u"a\uF7FF\uF782"_qs << true
            << QByteArray("a\xFF\x82");
        // A thousand nested groups are more than the reader accepts, so the file opens as the
        // plain text it consists of and is saved unchanged.
        const QByteArray tooDeep = "{\\rtf1 " + QByteArray(1000, '{') + "x";
        QTest::newRow("not readable as RTF")
            << tooDeep << QString::fromLatin1(tooDeep) << false << tooDeep;
    }

    void openAndSave()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        QFETCH(bool, toldInvalid);
        QFETCH(QByteArray, saved);
        MainFormFixture f;
        const QString path = f.folder() + u"letter.rtf"_qs;
        writeFileBytes(path, rtf);
        // The answer has to be in place before the click, because the file is asked for while the
        // click is being handled.
        f.dialogs().answerFile(path);
        f.form().LoadButton->click();
        QCOMPARE(f.document(), text);
        QVERIFY(!f.text().isModified());
        // A message must appear exactly in the row with undecodable bytes, and it names their
        // number, 2.
        QCOMPARE(!f.dialogs().messages().isEmpty(), toldInvalid);
        if (toldInvalid)
            QVERIFY(f.dialogs().messages().constFirst().contains(u"2 個"_qs));
        // Only the formatted row contains this character; the others have no bold text to look
        // for.
        if (text.contains(u'太'))
            QCOMPARE(formatInEditor(f.text(), text.indexOf(u'太')).fontWeight(), int(QFont::Bold));
        f.form().SaveButton->click();
        QVERIFY(f.dialogs().errors().isEmpty());
        // Read from the path that was loaded, so the plain text has replaced the RTF there.
        QCOMPARE(readFileBytes(path), saved);
    }

    void readsText_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");

        // Table cells end in a tab and table rows in a break, which keeps a table readable as
        // text.
        QTest::newRow("breaks and tabs")
            << QByteArray("{\\rtf1 a\\par b\\line c\\tab d\\cell e\\row}") << u"a\nb\nc\td\te\n"_qs;
        // Raw line ends only wrap the file and are dropped, but a backslash directly before one
        // acts as \par. The CR LF behind it counts once.
        QTest::newRow("line ends in the file are not text")
            << QByteArray("{\\rtf1 a\r\nb\rc\nd\\\r\ne}") << u"abcd\ne"_qs;
        QTest::newRow("escaped specials")
            << QByteArray("{\\rtf1 \\\\ \\{x\\} y;}") << u"\\ {x} y;"_qs;
        QTest::newRow("paragraph controls skipped")
            << QByteArray("{\\rtf1\\pard\\qc\\li-360\\sb120 centred\\pard\\qr\\par}")
            << u"centred\n"_qs;
        QTest::newRow("cp932 by document code page")
            << QByteArray("{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0\\'82\\'a2}") << u"あい"_qs;
        // Without any declared code page or font charset, bytes are read as CP932.
        QTest::newRow("cp932 when nothing declared")
            << QByteArray("{\\rtf1 \\'82\\'a0}") << u"あ"_qs;
        // The trail byte may come as a plain letter or as an escaped backslash: 83 with "A" (41)
        // is ア, 95 with "\" (5C) is 表. Bytes must therefore be gathered across these forms before
        // they are decoded.
        QTest::newRow("trail byte written plainly")
            << QByteArray("{\\rtf1\\ansi\\ansicpg932 \\'83A\\'95\\\\}") << u"ア表"_qs;
        QTest::newRow("raw shift_jis bytes")
            << QByteArray("{\\rtf1\\ansi\\ansicpg932 \x93\xfa\x8c\xea}") << u"日語"_qs;
        // The font's charset overrides the document code page. Under CP932, E9 would be a lead
        // byte and not é.
        QTest::newRow("charset 0 font is western")
            << QByteArray("{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset0 Arial;}"
                          "{\\f1\\fcharset128 Gothic;}}\\f0 caf\\'e9 \\f1\\'82\\'a0}")
            << u"café あ"_qs;
        // The font entry stands directly in the table without a group of its own, which is allowed
        // too.
        QTest::newRow("cyrillic font")
            << QByteArray("{\\rtf1{\\fonttbl\\f0\\fcharset204 X;}\\f0\\'cf\\'f0\\'e8}")
            << u"При"_qs;
        QTest::newRow("font code page beats charset")
            << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset0\\cpg1253 X;}}\\f0\\'e1}") << u"α"_qs;
        QTest::newRow("unicode with fallback skipped")
            << QByteArray("{\\rtf1\\uc1\\u26085?\\u26412 ?}") << u"日本"_qs;
        QTest::newRow("two-byte fallback")
            << QByteArray("{\\rtf1\\ansicpg932\\uc2\\u12354\\'82\\'a0\\u12356\\'82\\'a2z}")
            << u"あいz"_qs;
        QTest::newRow("no fallback") << QByteArray("{\\rtf1\\uc0\\u12354 a}") << u"あa"_qs;
        // The parameter is a signed 16-bit number: -223 + 65536 = 65313, which is U+FF21.
        QTest::newRow("negative is upper half") << QByteArray("{\\rtf1\\u-223?}") << u"Ａ"_qs;
        // -10179 and -8694 are D83D and DE0A, which have to be joined to one character although a
        // fallback stands between them.
        QTest::newRow("surrogate pair")
            << QByteArray("{\\rtf1\\u-10179?\\u-8694?}") << QString::fromUcs4(U"\U0001F60A");
        // The "a" separates the halves, so each is replaced by U+FFFD instead of leaving broken
        // UTF-16 in the text.
        QTest::newRow("lone surrogates")
            << QByteArray("{\\rtf1\\u-10179?a\\u-8694?}") << u"\uFFFDa\uFFFD"_qs;
        QTest::newRow("fallback ends with its group")
            << QByteArray("{\\rtf1{\\uc3\\u12354 a}bc}") << u"あbc"_qs;
        // \* marks a group to be skipped whole when its word is unknown, nested groups included.
        QTest::newRow("ignorable destinations")
            << QByteArray("{\\rtf1{\\*\\unknown hidden{\\b deeper}}a{\\*\\bkmkstart x}b}")
            << u"ab"_qs;
        QTest::newRow("pictures objects info stylesheet")
            << QByteArray("{\\rtf1{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}}"
                          "{\\pict\\pngblip 89504e47}{\\object{\\objdata 0102}}a}")
            << u"a"_qs;
        // The instruction is left out with or without \* before it; only the result is text.
        QTest::newRow("field shows its result")
            << QByteArray("{\\rtf1{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}"
                          "{\\field{\\fldinst PAGE}{\\fldrslt 3}}}")
            << u"link3"_qs;
        QTest::newRow("binary data may hold braces")
            << QByteArray("{\\rtf1{\\pict\\bin4 }}{\\}a}") << u"a"_qs;
        QTest::newRow("binary data in text is not text")
            << QByteArray("{\\rtf1 a\\bin3 xyzb}") << u"ab"_qs;
        QTest::newRow("named characters")
            << QByteArray("{\\rtf1\\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote"
                          "\\~\\_\\-x}")
            << u"—–•‘’“”\u00A0\u2011x"_qs;
        QTest::newRow("text after the document ignored") << QByteArray("{\\rtf1 a}b}c") << u"a"_qs;
        QTest::newRow("unknown words with parameters")
            << QByteArray("{\\rtf1\\foo12\\bar-3 a\\baz b}") << u"ab"_qs;
        // Readable but without text, which differs from the empty optional given for refused
        // input.
        QTest::newRow("empty document") << QByteArray("{\\rtf1}") << QString();
        // 8232 and 8233 are U+2028 and U+2029, and 13 is CR. As runs mark breaks with \n only, all
        // three are turned into it.
        QTest::newRow("unicode line separators become breaks")
            << QByteArray("{\\rtf1 a\\u8232?b\\u8233?c\\u13?d}") << u"a\nb\nc\nd"_qs;
        // A zero byte is dropped, and an escaped CR LF pair gives one break, as does a CR alone.
        QTest::newRow("escaped control bytes")
            << QByteArray("{\\rtf1 a\\'00b\\'0d\\'0ac\\'0dd}") << u"ab\nc\nd"_qs;
    }

    void readsText()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        const std::optional<RtfDocument> document = readRtf(rtf);
        QVERIFY(document);
        QCOMPARE(plainText(*document), text);
    }

    // Where readable is false the reader must give an empty optional and the text column is not
    // used. Damage that leaves the structure clear is tolerated; excessive nesting, overlong words
    // and overlong numbers are refused.
    void hostileInputs_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("text");

        QTest::newRow("100000 open braces")
            << QByteArray("{\\rtf1 ") + QByteArray(100000, '{') + "a" << false << QString();
        // 200 levels must still pass, and the "b" shows that the depth is counted down correctly
        // on the way out.
        QTest::newRow("deep but bounded nesting")
            << QByteArray("{\\rtf1") + QByteArray(200, '{') + "a" + QByteArray(200, '}') + "b}"
            << true << u"ab"_qs;
        // The count runs past the end, so everything that remains is taken as data, the closing
        // brace included.
        QTest::newRow("bin longer than the file")
            << QByteArray("{\\rtf1 ab\\bin2147483647 cd}") << true << u"ab"_qs;
        QTest::newRow("bin negative") << QByteArray("{\\rtf1 a\\bin-5 b}") << true << u"ab"_qs;
        // -1 is FFFF, which is not a character and is replaced by U+FFFD.
        QTest::newRow("u minus one") << QByteArray("{\\rtf1 \\u-1?a}") << true << u"\uFFFDa"_qs;
        QTest::newRow("u zero") << QByteArray("{\\rtf1 \\u0 a}") << true << QString();
        // The fallback takes in the \par as well but stops at the end of the group.
        QTest::newRow("uc255") << QByteArray("{\\rtf1{\\uc255\\u12354 abc\\par def}xyz}") << true
                               << u"あxyz"_qs;
        QTest::newRow("uc beyond any count")
            << QByteArray("{\\rtf1\\uc2147483647\\u12354 abc}") << true << u"あ"_qs;
        QTest::newRow("40-letter control word")
            << QByteArray("{\\rtf1 a\\") + QByteArray(40, 'x') + " b}" << false << QString();
        // 32 letters is the longest word RTF allows, so this one is merely unknown, while 40 make
        // the input unreadable.
        QTest::newRow("32-letter control word")
            << QByteArray("{\\rtf1 a\\") + QByteArray(32, 'x') + " b}" << true << u"ab"_qs;
        QTest::newRow("11-digit parameter")
            << QByteArray("{\\rtf1 a\\fs12345678901 b}") << false << QString();
        QTest::newRow("unterminated groups")
            << QByteArray("{\\rtf1{\\b bold{\\i both") << true << u"boldboth"_qs;
        QTest::newRow("truncated hex escape") << QByteArray("{\\rtf1 ab\\'8") << true << u"ab"_qs;
        QTest::newRow("hex escape without digits")
            << QByteArray("{\\rtf1 ab\\'") << true << u"ab"_qs;
        // With one valid digit the escape yields nothing, and the "g" that broke it off stays
        // text.
        QTest::newRow("half a hex escape") << QByteArray("{\\rtf1 a\\'4g}") << true << u"ag"_qs;
        QTest::newRow("backslash at end") << QByteArray("{\\rtf1 ab\\") << true << u"ab"_qs;
        QTest::newRow("lead byte without trail kept")
            << QByteArray("{\\rtf1\\ansicpg932 a\\'82}") << true << u"a\uF782"_qs;
        // The U+F7xx form stands for CP932 bytes only; an undefined byte of another code page
        // becomes U+FFFD.
        QTest::newRow("undefined bytes in another code page")
            << QByteArray("{\\rtf1\\ansicpg1253 \\'aa}") << true << u"\uFFFD"_qs;
        QTest::newRow("unconvertible code page")
            << QByteArray("{\\rtf1\\ansicpg99999 a\\'41}") << true << u"aA"_qs;
        // Indices come straight from the file and may be negative or huge. They must neither reach
        // outside the tables nor make the document unreadable.
        QTest::newRow("colour and font indices out of range")
            << QByteArray("{\\rtf1{\\colortbl;\\red1\\green2\\blue3;}\\cf2147483647\\cb-4"
                          "\\highlight99\\f-1\\f2147483647 a}")
            << true << u"a"_qs;
        // 6000 entries are more than the table keeps. The bytes give あ even if font 5999 was
        // dropped, since CP932 is also the default.
        QByteArray fonts = "{\\rtf1{\\fonttbl";
        for (int i = 0; i < 6000; ++i)
            fonts += "{\\f" + QByteArray::number(i) + "\\fcharset128 F;}";
        QTest::newRow("more fonts than kept") << fonts + "}\\f5999\\'82\\'a0}" << true << u"あ"_qs;
        QByteArray colors = "{\\rtf1{\\colortbl;";
        for (int i = 0; i < 6000; ++i)
            colors += "\\red1\\green2\\blue3;";
        QTest::newRow("more colours than kept") << colors + "}\\cf5999 a}" << true << u"a"_qs;
        // The header must stand at the very start; RTF further in does not count.
        QTest::newRow("not rtf") << QByteArray("hello {\\rtf1 a}") << false << QString();
        QTest::newRow("header cut short") << QByteArray("{\\rt") << false << QString();
    }

    void hostileInputs()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(bool, readable);
        QFETCH(QString, text);
        const std::optional<RtfDocument> document = readRtf(rtf);
        QCOMPARE(bool(document), readable);
        // Refused input ends here, after the result has been compared with the table.
        if (!document)
            return;
        QCOMPARE(plainText(*document), text);
        // Loading is tried as well, so that odd characters such as U+FFFD and U+F782 are shown to
        // pass through the editor unchanged.
        RichEdit edit;
        loadRtf(edit, *document);
        QCOMPARE(edit.text(), QString(text).replace(u"\n"_qs, u"\r\n"_qs));
    }

    void sizesAndColoursStayInRange()
    {
        const std::optional<RtfDocument> document =
            readRtf("{\\rtf1{\\colortbl;\\red999\\green-5\\blue128;}\\fs2147483647\\cf1 a"
                    "\\fs0 b\\plain c}");
        QVERIFY(document);
        const QTextCharFormat a = formatOf(*document, u"a"_qs);
        // The size is capped at 1638 points, and \fs0 below is ignored, so "b" keeps the capped
        // size.
        QCOMPARE(a.fontPointSize(), 1638.0);
        // Colour parts are limited to 0 to 255: 999 becomes 255 and -5 becomes 0.
        QCOMPARE(a.foreground().color(), QColor(255, 0, 128));
        QCOMPARE(formatOf(*document, u"b"_qs).fontPointSize(), 1638.0);
        // \plain clears size and colour together, leaving a format equal to a fresh one.
        QCOMPARE(formatOf(*document, u"c"_qs), QTextCharFormat());
    }
};

QTEST_MAIN(TestRtfReader)
#include "tst_rtfreader.moc"
