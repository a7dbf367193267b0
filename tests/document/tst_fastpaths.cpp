#include "document/DocumentFile.h"
#include "platform/Cp932.h"
#include "platform/RichEdit.h"
#include "platform/RtfReader.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFile>
#include <QInputMethodEvent>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

// The fast paths for large documents against the plain way of getting the same result, on
// random documents: saving block by block, counting wrapped lines without the view's layout,
// and showing very long lines wrapped.
class TestFastPaths : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // Japanese, ASCII, escaped bytes, and now and then a character CP932 cannot hold.
    static QString randomRun(QRandomGenerator& rng, bool allowBad)
    {
        // Kept bytes come before what cannot join them (a tab; 0xFD leads no pair) or before a
        // character with two codes, one of which would join.
        static const QString twin = QChar(0xF7EE) + Cp932::decode("\xEE\x7A").text;
        static const QStringList pieces = {u"吾輩は猫である。"_qs,
                                           u"abc def "_qs,
                                           u"ｶﾀｶﾅ"_qs,
                                           u"①㈱ⅰ髙"_qs,
                                           u"\t"_qs,
                                           u"\uF781\t"_qs,
                                           u"\uF7FD"_qs,
                                           twin,
                                           u"\uF7FDA"_qs,
                                           u" "_qs,
                                           u"\\¥～"_qs,
                                           u"x"_qs};
        // Characters CP932 lacks, and kept bytes that would read back joined with what follows.
        static const QStringList bad = {u"é"_qs,           u"\U0001F600"_qs,       u"\u2028"_qs,
                                        u"\uF7A0"_qs,      QString(QChar(0xD800)), u"\uF781A"_qs,
                                        u"\uF79F\u3042"_qs};
        if (allowBad && rng.bounded(400) == 0)
            return bad[rng.bounded(bad.size())];
        return pieces[rng.bounded(pieces.size())];
    }

    static QString randomText(QRandomGenerator& rng, int runs, bool allowBad)
    {
        static const QStringList breaks = {u"\r\n"_qs, u"\n"_qs, u"\r"_qs, u"\r\r\n"_qs};
        QString text;
        for (int i = 0; i < runs; ++i) {
            text += randomRun(rng, allowBad);
            if (rng.bounded(6) == 0)
                text += breaks[rng.bounded(breaks.size())];
        }
        return text;
    }

    struct Outcome
    {
        QByteArray bytes;
        qsizetype position = -1; // of the character that stopped the write
        QString message;
    };

    // The writer under test, to a fresh file.
    template <typename F> Outcome written(F&& write)
    {
        const QString path = m_dir.filePath(QStringLiteral("out.txt"));
        QFile::remove(path);
        Outcome o;
        try {
            write(path);
            o.bytes = read(path);
        } catch (const UnencodableError& e) {
            o.position = e.position();
            o.message = e.message();
            if (QFile::exists(path))
                o.bytes = "<written>";
        }
        return o;
    }

    // The whole text encoded at once; every LF gets a CR unless it has one.
    static Outcome expected(const QString& text)
    {
        const Cp932::Encoded e = Cp932::encode(text);
        Outcome o;
        if (e.badIndex < 0) {
            o.bytes = QByteArray(e.bytes).replace("\r\n", "\n").replace("\n", "\r\n");
            return o;
        }
        const QStringView before = QStringView(text).left(e.badIndex);
        o.position = e.badIndex + before.count(u'\n') - before.count(u"\r\n");
        o.message = QStringLiteral("%1 行目").arg(before.count(u'\n') + 1);
        return o;
    }

    static void compare(const Outcome& actual, const Outcome& wanted)
    {
        QCOMPARE(actual.position, wanted.position);
        QCOMPARE(actual.bytes, wanted.bytes);
        QVERIFY2(actual.message.startsWith(wanted.message), qPrintable(actual.message));
    }

    static QStringList viewLines(const RichEdit& edit)
    {
        QStringList lines;
        const QTextBlock last = edit.document()->lastBlock();
        for (QTextBlock b = edit.document()->begin(); b.isValid(); b = b.next()) {
            if (b == last && b.length() <= 1)
                break;
            for (int i = 0; i < b.layout()->lineCount(); ++i) {
                const QTextLine line = b.layout()->lineAt(i);
                lines << b.text().mid(line.textStart(), line.textLength());
            }
        }
        return lines;
    }

private Q_SLOTS:
    void savingPieceByPieceWritesWhatTheWholeTextWould()
    {
        QRandomGenerator rng(20261217);
        RichEdit edit;
        int failures = 0;
        for (int round = 0; round < 60; ++round) {
            // Some documents span many pieces of the writer, a few with a bad character last.
            const bool big = round % 10 == 0;
            edit.setText(randomText(rng, big ? 30000 : int(rng.bounded(1, 400)), !big));
            // Edits split the document's storage into many fragments.
            for (int e = rng.bounded(6); e > 0; --e) {
                edit.setCaret(rng.bounded(edit.length() + 1));
                edit.replaceSelection(randomText(rng, int(rng.bounded(1, 20)), !big));
            }
            if (big && round % 20 == 0) {
                edit.setCaret(edit.length() - 1);
                edit.replaceSelection(u"\U0001F600"_qs);
            }
            const QString text = edit.text();
            QCOMPARE(text,
                     edit.document()->toRawText().replace(QChar::ParagraphSeparator, u"\r\n"_qs));
            const Outcome wanted = expected(text);
            compare(written([&](const QString& path) { writeEditorDocument(edit, path); }), wanted);
            if (wanted.position >= 0) {
                ++failures;
                QCOMPARE(edit.selStart(), wanted.position); // the caret is put on the character
            }
            // The same text with its breaks as a caller may pass them: LF, CR LF or both.
            QString mixed = text;
            for (qsizetype i = mixed.indexOf(u"\r\n"_qs); i >= 0;
                 i = mixed.indexOf(u"\r\n"_qs, i + 1))
                mixed.remove(i, rng.bounded(2));
            compare(written([&](const QString& path) { writeDocumentFile(path, mixed); }),
                    expected(mixed));
        }
        // Both outcomes were compared, not only one of them.
        QVERIFY(failures > 5);
        QVERIFY(failures < 55);
    }

    void wrappedLinesMatchTheViewsLayout()
    {
        QRandomGenerator rng(4242);
        RichEdit edit;
        edit.setWordWrap(true);
        edit.show();
        for (int round = 0; round < 25; ++round) {
            edit.resize(int(rng.bounded(120, 900)), 300);
            QString text;
            for (int line = rng.bounded(1, 60); line > 0; --line) {
                for (int run = rng.bounded(0, 40); run > 0; --run)
                    text += randomRun(rng, false);
                if (rng.bounded(5) == 0)
                    text += QString(int(rng.bounded(1, 3000)), QChar(u'あ' + rng.bounded(80)));
                text += u"\r\n"_qs;
            }
            if (rng.bounded(2))
                text.chop(2);
            edit.setText(text);
            // Lines on screen are laid out by painting, the rest are not.
            QApplication::processEvents();
            const int fast = edit.lineCount();
            const QStringList fastLines = edit.lines();
            const int plain = edit.layoutLineCount();
            QCOMPARE(fast, plain);
            QVERIFY(plain >= edit.logicalLineCount());
            // layoutLineCount() left every line laid out by the view.
            QCOMPARE(fastLines, viewLines(edit));
            QCOMPARE(edit.lineCount(), plain);
        }
    }

    // Counts are remembered per line: after edits, resizes and font or tab changes the count
    // is still the view's own.
    void rememberedCountsFollowChanges()
    {
        QRandomGenerator rng(977);
        RichEdit edit;
        edit.setWordWrap(true);
        edit.resize(400, 300);
        edit.show();
        QString text;
        for (int line = 0; line < 400; ++line) {
            for (int run = rng.bounded(0, 12); run > 0; --run)
                text += randomRun(rng, false);
            text += u"\r\n"_qs;
        }
        edit.setText(text);
        QApplication::processEvents();
        QCOMPARE(edit.lineCount(), edit.layoutLineCount());
        for (int round = 0; round < 40; ++round) {
            switch (rng.bounded(5)) {
            case 0: // an edit somewhere, with or without line breaks
            case 1: {
                const qsizetype at = rng.bounded(int(edit.length() + 1));
                edit.setSelection(at, std::min<qsizetype>(rng.bounded(200), edit.length() - at));
                QString insert;
                for (int run = rng.bounded(0, 6); run > 0; --run)
                    insert += randomRun(rng, false);
                if (rng.bounded(2))
                    insert += u"\r\n"_qs + randomRun(rng, false);
                edit.replaceSelection(insert);
                break;
            }
            case 2:
                edit.resize(int(rng.bounded(120, 900)), 300);
                break;
            case 3: {
                QFont font = edit.font();
                font.setPointSize(int(rng.bounded(8, 20)));
                edit.setFont(font);
                break;
            }
            case 4: {
                QTextOption option = edit.document()->defaultTextOption();
                option.setTabStopDistance(rng.bounded(10, 120));
                edit.document()->setDefaultTextOption(option);
                break;
            }
            }
            QApplication::processEvents();
            const int remembered = edit.lineCount();
            QCOMPARE(remembered, edit.layoutLineCount());
        }
    }

    // A document with formats of its own (an RTF file: bold, sizes, fonts) is broken line by
    // line; the count and the lines are those the view's layout shows, laid out here.
    void formattedLinesMatchTheViewsLayout_data()
    {
        QTest::addColumn<QByteArray>("body");
        const QByteArray words = "\\'8c\\'e1\\'94\\'79\\'82\\'cd wagahai wa neko de aru ";
        QTest::newRow("bold") << "a " + words + "{\\b " + words.repeated(3) + "} " + words;
        QTest::newRow("sizes") << "\\fs40 " + words + "\\fs12 " + words.repeated(3) + "\\fs64 " + words;
        QTest::newRow("fonts")
            << "{\\f1 " + words.repeated(2) + "}{\\f2 " + words.repeated(2) + "}{\\f1\\fs36 " + words + "}";
    }

    void formattedLinesMatchTheViewsLayout()
    {
        QFETCH(QByteArray, body);
        const QByteArray line = body + "\\par\r\n";
        const std::optional<RtfDocument> document = readRtf(
            "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0 Noto Sans CJK JP;}{\\f1 DejaVu Sans Mono;}"
            "{\\f2 Nimbus Roman;}}\\f0\\fs20 " + line.repeated(12) + "short\\par " + line.repeated(8) + "}");
        QVERIFY(document);
        RichEdit edit;
        edit.setWordWrap(true);
        edit.show();
        loadRtf(edit, *document);
        QVERIFY(!edit.hasOneFormat(0, edit.length()));
        for (const int width : {260, 530, 260}) {
            edit.resize(width, 300);
            QApplication::processEvents();
            const int counted = edit.lineCount();
            const QStringList listed = edit.lines();
            for (QTextBlock b = edit.document()->begin(); b.isValid(); b = b.next())
                edit.document()->documentLayout()->blockBoundingRect(b);
            const QStringList shown = viewLines(edit);
            QVERIFY(shown.size() > edit.logicalLineCount());
            QCOMPARE(counted, shown.size());
            QCOMPARE(listed, shown);
        }
    }

    void textBeingComposedCountsAsShown()
    {
        RichEdit edit;
        edit.setWordWrap(true);
        edit.resize(200, 200);
        edit.show();
        edit.setText(u"あ"_qs.repeated(5) + u"\r\n"_qs + u"う"_qs.repeated(5));
        QApplication::processEvents();
        const int before = edit.lineCount();
        edit.setCaret(2);
        QInputMethodEvent compose(u"い"_qs.repeated(60), {});
        QApplication::sendEvent(&edit, &compose);
        QVERIFY(edit.isComposing());
        QVERIFY(edit.lineCount() > before);
        QCOMPARE(edit.lineCount(), edit.layoutLineCount());
    }

    void veryLongLinesAreShownWrapped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("editAt"); // -1: no edit
        QTest::addColumn<int>("remove");
        QTest::addColumn<QString>("insert");
        QTest::addColumn<bool>("wrapped");
        const int n = RichEdit::kLongLine;
        const QString over(n + 1, u'字');
        const QString at(n, u'字');
        const QString half(n / 2 + 1, u'a');
        QTest::newRow("a line over the limit") << over << -1 << 0 << QString() << true;
        QTest::newRow("a line at the limit") << at << -1 << 0 << QString() << false;
        QTest::newRow("cut back to the limit") << over << 0 << 1 << QString() << false;
        QTest::newRow("typed past the limit") << at << n << 0 << u"a"_qs << true;
        QTest::newRow("two halves joined")
            << half + u"\r\n"_qs + half << n / 2 + 1 << 2 << QString() << true;
        QTest::newRow("split in two") << over << n / 2 << 0 << u"\r\n"_qs << false;
        QTest::newRow("long line removed, short one left")
            << u"ab\r\n"_qs + over << 2 << n + 3 << QString() << false;
        QTest::newRow("one of two long lines removed")
            << over + u"\r\n"_qs + over << 0 << n + 3 << QString() << true;
        QTest::newRow("the second of two long lines removed")
            << over + u"\r\n"_qs + over << n + 1 << n + 3 << QString() << true;
        QTest::newRow("pasted") << u"ab"_qs << 1 << 0 << over << true;
    }
    void veryLongLinesAreShownWrapped()
    {
        QFETCH(QString, text);
        QFETCH(int, editAt);
        QFETCH(int, remove);
        QFETCH(QString, insert);
        QFETCH(bool, wrapped);
        RichEdit edit;
        edit.setText(text);
        if (editAt >= 0) {
            edit.setSelection(editAt, remove);
            edit.replaceSelection(insert);
        }
        QCOMPARE(edit.lineWrapMode() == QPlainTextEdit::WidgetWidth, wrapped);
        // The user's setting and the line list stay as they were.
        QVERIFY(!edit.wordWrap());
        QCOMPARE(edit.lineCount(), edit.logicalLineCount());
        QCOMPARE(edit.lines().size(), edit.logicalLineCount());
        // Turning wrap on and off again keeps the long line wrapped; with it gone, wrap ends.
        edit.setWordWrap(true);
        edit.setWordWrap(false);
        QCOMPARE(edit.lineWrapMode() == QPlainTextEdit::WidgetWidth, wrapped);
        edit.setText(u"short"_qs);
        QCOMPARE(edit.lineWrapMode(), QPlainTextEdit::NoWrap);
    }

    void longLineTrackingFollowsRandomEdits()
    {
        QRandomGenerator rng(99);
        RichEdit edit;
        const int n = RichEdit::kLongLine;
        const QString third(n / 3, u'a');
        edit.setText(third + u"\r\n"_qs + third + u"\r\n"_qs + third + u"\r\n"_qs + third);
        int flips = 0;
        bool wasLong = false;
        for (int step = 0; step < 600; ++step) {
            QTextCursor c(edit.document());
            const int length = edit.document()->characterCount() - 1;
            c.setPosition(int(rng.bounded(length + 1)));
            switch (rng.bounded(7)) {
            case 0:
            case 1:
                c.insertText(QString(int(rng.bounded(1, 60)), u'x'));
                break;
            case 2:
            case 3:
                c.setPosition(std::min(length, c.position() + int(rng.bounded(1, 60))),
                              QTextCursor::KeepAnchor);
                c.removeSelectedText();
                break;
            case 4:
                c.insertText(u"\n"_qs);
                break;
            case 5: // two lines joined
                c.movePosition(QTextCursor::EndOfBlock);
                c.deleteChar();
                break;
            default:
                // Undo brings back what an edit took, long lines included.
                edit.document()->undo();
                break;
            }
            bool anyLong = false;
            for (QTextBlock b = edit.document()->begin(); b.isValid(); b = b.next())
                anyLong = anyLong || b.length() - 1 > n;
            QCOMPARE(edit.lineWrapMode() == QPlainTextEdit::WidgetWidth, anyLong);
            flips += anyLong != wasLong;
            wasLong = anyLong;
        }
        // The walk went over the limit and back more than once.
        QVERIFY2(flips >= 4, qPrintable(QString::number(flips)));
    }
};

QTEST_MAIN(TestFastPaths)
#include "tst_fastpaths.moc"
