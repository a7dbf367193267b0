/*
 * Exercises the include library from the file on disk to what the user sees. Most tests write
 * files below the fixture's include folder, run a command and then check the document, the command
 * editor's output and the error dialogs. Others call resolveIncludePath, includeFileText and the
 * document decoder directly, to pin down where a name leads and how line breaks are read. Files
 * must be written before the command that reads them, and Japanese text in them is CP932.
 */
#include "MainFormFixture.h"

#include "CommandFixture.h"
#include "command/CommandInterpreter.h"
#include "command/IncludeFile.h"
#include "command/IncludePath.h"
#include "document/DocumentFile.h"
#include "platform/Cp932.h"
#include "tools/TNewForm.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Source literals are Unicode, while include files are read as CP932, so test text passes through
// here before it is written.
QByteArray cp932(const QString& s)
{
    return Cp932::encode(s).bytes;
}

// Writes an include file below the fixture's program folder, making its folders.
template <typename Fixture> void writeInclude(Fixture& f, const QString& name, const QByteArray& bytes)
{
    // No slash is added before include because folder() already ends in one.
    const QString path = f.folder() + QStringLiteral("include/") + name;
    // A name may hold folders: sub/inside.txt needs include/sub to exist before the file can be
    // written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    writeFileBytes(path, bytes);
}

// The message expected when a name leads to no usable file: the path, a line saying that it does
// not exist, and the command's form. Since folder() ends in a slash, the path shows two of them
// before include, and the comparison depends on both.
QString missing(const MainFormFixture& f, const QString& name)
{
    return f.folder() + QStringLiteral("/include/") + name +
           QStringLiteral("\r\nは存在しない。\r\ninclude= > >>\r\n");
}

} // namespace

// The include library: include and view_inc in a real main window, and where names lead.
class TestInclude : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void blocks_data();
    void blocks();
    void badBlocks_data();
    void badBlocks();
    void lineBreaks_data();
    void lineBreaks();
    void hostileNames_data();
    void hostileNames();
    void resolver_data();
    void resolver();
    void hiddenByEarlierKeyword();
    void readOnlyDocument();
    void viewInc_data();
    void viewInc();
    void viewedFileRunsOnEnter();
    void viewerShowsNewFile();
    void shippedExample();
};

// The block is all text between its two markers, line breaks included. If the document's last line
// holds text, a break goes in before the block: abc and an empty block give abc\r\n. If the last
// line is empty, the break follows the block instead: an empty document and hi give hi\r\n.
void TestInclude::blocks_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QByteArray>("file"); // written as include/a.txt
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("documentAfter");

    // The break after the define marker belongs to the block, which is why a blank line appears
    // between abc and L1.
    const QByteArray lines = "#define_x_\r\nL1\r\nL2\r\n#end_x_\r\n";
    QTest::newRow("markers on lines of their own") << "abc" << lines << "include=a.txt>x>>"
                                                   << "abc\r\n\r\nL1\r\nL2\r\n";
    QTest::newRow("after a final line break") << "abc\r\n"
                                              << lines << "include=a.txt>x>>"
                                              << "abc\r\n\r\nL1\r\nL2\r\n\r\n";
    QTest::newRow("into an empty document")
        << "" << QByteArray("#define_x_hi#end_x_") << "include=a.txt>x>>"
        << "hi\r\n";
    QTest::newRow("empty block") << "abc" << QByteArray("#define_x_#end_x_") << "include=a.txt>x>>"
                                 << "abc\r\n";
    // Looking for a finds #define_a_ at the front of #define_a_b_, so the text starts at b_B;
    // #end_a_ likewise matches the front of #end_a_b_ and ends it there. The proper block a
    // further down is not reached.
    const QByteArray ab = "#define_a_b_B#end_a_b_\r\n#define_a_A#end_a_\r\n";
    QTest::newRow("a takes the rest of a_b's marker") << "" << ab << "include=a.txt>a>>"
                                                      << "b_B\r\n";
    QTest::newRow("a_b") << "" << ab << "include=a.txt>a_b>>"
                         << "B\r\n";
    // The end marker is searched from behind the define marker, so the #end_x_ at the very start
    // is passed over and the text is 1.
    QTest::newRow("first define, first end after it")
        << "" << QByteArray("#end_x_0 #define_x_1#end_x_2#end_x_ #define_x_3#end_x_")
        << "include=a.txt>x>>"
        << "1\r\n";
    // Markers of another name are plain text and are copied with the block.
    QTest::newRow("no nesting") << "" << QByteArray("#define_x_<#define_y_in#end_y_>#end_x_")
                                << "include=a.txt>x>>"
                                << "<#define_y_in#end_y_>\r\n";
    QTest::newRow("markers inside other text")
        << "" << QByteArray("note#define_x_mid#end_x_note") << "include=a.txt>x>>"
        << "mid\r\n";
    // Blanks around the name are trimmed, those within it are kept: " my block " finds my block.
    QTest::newRow("blanks inside a name")
        << "" << QByteArray("#define_my block_M#end_my block_") << "include=a.txt> my block >>"
        << "M\r\n";
    QTest::newRow("Japanese name and text")
        << "" << cp932(QStringLiteral("#define_挨拶_\r\nこんにちは～\r\n#end_挨拶_"))
        << QStringLiteral("include=a.txt>挨拶>>") << QStringLiteral("\r\nこんにちは～\r\n\r\n");
    QTest::newRow("every kind of line break is one")
        << "abc" << QByteArray("#define_x_\nA\r\r\nB\rC\r\n#end_x_") << "include=a.txt>x>>"
        << "abc\r\n\r\nA\r\nB\r\nC\r\n";
    // The expected text comes from the decoder itself, so the row asks that include keeps whatever
    // these bytes decode to, without fixing the characters.
    QTest::newRow("bytes that are not CP932 survive")
        << "" << QByteArray("#define_x_\x80\xff#end_x_") << "include=a.txt>x>>"
        << Cp932::decode("\x80\xff").text + "\r\n";
}

void TestInclude::blocks()
{
    QFETCH(QString, document);
    QFETCH(QByteArray, file);
    QFETCH(QString, command);
    QFETCH(QString, documentAfter);
    MainFormFixture f;
    writeInclude(f, QStringLiteral("a.txt"), file);
    f.text().setText(document);
    f.text().setCaret(0); // the caret does not decide where the block goes
    f.runCommand(command);
    QCOMPARE(f.document(), documentAfter);
    QVERIFY(f.text().isModified());
    // A failed include would leave its message here, so empty output and no dialog mean the block
    // went in without complaint.
    QCOMPARE(f.output(), QString());
    QVERIFY(f.dialogs().errors().isEmpty());
}

// No row has a define marker for x with an end marker for x behind it.
void TestInclude::badBlocks_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("no end marker") << QByteArray("#define_x_abc");
    QTest::newRow("no define marker") << QByteArray("abc#end_x_");
    QTest::newRow("end marker only before the define") << QByteArray("#end_x_ #define_x_abc");
    QTest::newRow("markers are case-sensitive") << QByteArray("#DEFINE_x_abc#END_x_");
    // After #define_x the search needs an underscore but meets y. A longer name is only mistaken
    // for a shorter one when an underscore follows the shared part, as with a and a_b.
    QTest::newRow("other name only") << QByteArray("#define_xy_abc#end_xy_");
}

void TestInclude::badBlocks()
{
    QFETCH(QByteArray, file);
    MainFormFixture f;
    writeInclude(f, QStringLiteral("a.txt"), file);
    f.text().setText(QStringLiteral("doc"));
    f.runCommand(QStringLiteral("include=a.txt>x>>"));
    // The message starts with the block's name as given in the command, here x.
    QCOMPARE(f.output(), QStringLiteral("xの定義ミス、又は表記ミス。\r\ninclude= > >>\r\n"));
    QCOMPARE(f.document(), QStringLiteral("doc"));
    QVERIFY(!f.text().isModified());
}

// CR LF, CR CR LF, a lone CR and a lone LF each count as one break. Reading goes from left to
// right: in CR CR CR LF the first CR stands alone and the other three bytes form the second break.
void TestInclude::lineBreaks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("lines"); // each break as "\n"

    QTest::newRow("CR LF") << QByteArray("a\r\nb") << "a\nb";
    QTest::newRow("lone CR") << QByteArray("a\rb") << "a\nb";
    QTest::newRow("lone LF") << QByteArray("a\nb") << "a\nb";
    QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << "a\nb";
    QTest::newRow("LF CR is two") << QByteArray("a\n\rb") << "a\n\nb";
    QTest::newRow("CR then CR CR LF") << QByteArray("a\r\r\r\nb") << "a\n\nb";
    QTest::newRow("CR CR LF then LF") << QByteArray("a\r\r\n\nb") << "a\n\nb";
    QTest::newRow("CR LF at the start") << QByteArray("\r\nb") << "\nb";
    QTest::newRow("CR CR LF at the start") << QByteArray("\r\r\nb") << "\nb";
    QTest::newRow("CR at the end") << QByteArray("a\r") << "a\n";
    QTest::newRow("CR CR at the end") << QByteArray("a\r\r") << "a\n\n";
    QTest::newRow("CR CR LF at the end") << QByteArray("a\r\r\n") << "a\n";
    // Splits into CR CR LF, CR LF, LF and CR, hence four breaks.
    QTest::newRow("breaks only") << QByteArray("\r\r\n\r\n\n\r") << "\n\n\n\n";
    // 82 is the first byte of a two-byte CP932 character. The CR behind it must still be read as a
    // break and not be swallowed as the second byte.
    QTest::newRow("lead byte before a break")
        << QByteArray("\x82\r\r\n\x82\r")
        << Cp932::decode("\x82").text + "\n" + Cp932::decode("\x82").text + "\n";
}

// Include files and documents read line breaks alike, also where a piece of a loading document
// ends; a block goes into the editor with CR LF.
void TestInclude::lineBreaks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, lines);
    QCOMPARE(decodeDocumentText(bytes).text, lines);
    // The include reader returns CR LF where the document decoder returns LF, so the expected text
    // is converted first.
    QCOMPARE(includeFileText(bytes), QString(lines).replace(u'\n', u"\r\n"_qs));
    // Tries piece sizes from one byte up to the whole input, so that a cut is attempted at many
    // places within a break.
    for (qsizetype size = 1; size <= bytes.size(); ++size) {
        QString joined;
        for (qsizetype from = 0, to = 0; from < bytes.size(); from = to) {
            // The returned end must lie behind from, or the loop would not advance. It may not
            // split a break either: a CR CR LF b cut after the first CR would decode to two breaks
            // instead of one.
            to = documentPieceEnd(bytes, from, size);
            joined += decodeDocumentText(QByteArrayView(bytes).sliced(from, to - from)).text;
        }
        QCOMPARE(joined, lines);
    }
}

// Apart from the missing file, which serves as the yardstick, these names point at something that
// exists but is no file inside the include folder. All of them must be answered exactly like the
// missing one.
void TestInclude::hostileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing") << "nofile.txt";
    QTest::newRow("parent step") << "../outside.txt";
    QTest::newRow("parent step inside a path") << "sub/../../outside.txt";
    QTest::newRow("absolute") << "OUTSIDE"; // replaced by the absolute path of outside.txt
    QTest::newRow("link to a file outside") << "filelink.txt";
    QTest::newRow("link to a folder outside") << "dirlink/outside.txt";
    QTest::newRow("a folder") << "sub";
}

void TestInclude::hostileNames()
{
    QFETCH(QString, name);
    MainFormFixture f;
    // The outside files hold a valid block x, so if one were opened the text would reach the
    // document and the comparison would fail.
    const QByteArray block = "#define_x_SECRET#end_x_";
    // No keyword of the command chain in its name, so an absolute name stays one command.
    QTemporaryDir outside(QDir::tempPath() + QStringLiteral("/korvan-outside-XXXXXX"));
    writeFileBytes(outside.filePath(QStringLiteral("outside.txt")), block);
    // The target of the parent steps: it lies beside the include folder, so ../outside.txt from
    // there names a real file.
    writeFileBytes(f.folder() + QStringLiteral("outside.txt"), block);
    // Creates include/sub, needed for the row that names a folder and for the path that passes
    // through it.
    writeInclude(f, QStringLiteral("sub/inside.txt"), block);
    QFile::link(outside.filePath(QStringLiteral("outside.txt")),
                f.folder() + QStringLiteral("include/filelink.txt"));
    QFile::link(outside.path(), f.folder() + QStringLiteral("include/dirlink"));
    // The temporary folder's path is known only at run time, so the row carries a placeholder.
    if (name == u"OUTSIDE")
        name = outside.filePath(QStringLiteral("outside.txt"));

    f.text().setText(QStringLiteral("doc"));
    f.runCommand(QStringLiteral("include=%1>x>>").arg(name));
    // The message repeats the name as typed and does not reveal that a file exists at the other
    // end.
    QCOMPARE(f.output(), missing(f, name));
    QCOMPARE(f.document(), QStringLiteral("doc"));

    // view_inc refuses the same names but silently: the command is cleared and neither message nor
    // dialog appears.
    f.runCommand(QStringLiteral("view_inc=%1>this>>").arg(name));
    QCOMPARE(f.output(), QString());
    QVERIFY(f.dialogs().errors().isEmpty());
}

// An empty file column means the name is refused.
void TestInclude::resolver_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file"); // relative to the include folder's real path; "" = none
    QTest::newRow("plain") << "a.txt"
                           << "a.txt";
    QTest::newRow("sub-folder") << "sub/b.txt"
                                << "sub/b.txt";
    QTest::newRow("dot steps") << "./sub/./b.txt"
                               << "sub/b.txt";
    // Links are judged by where they end: this one stays within the include folder and yields its
    // target's path, not its own.
    QTest::newRow("link staying inside") << "inlink.txt"
                                         << "a.txt";
    // Refused although it would end at include/a.txt, so a parent step is not accepted even when
    // it leads back inside.
    QTest::newRow("parent step back inside") << "sub/../a.txt"
                                             << "";
    QTest::newRow("link leading out") << "outlink.txt"
                                      << "";
    // Being inside the folder does not help an absolute path; names are taken relative to include.
    QTest::newRow("absolute path of a file inside") << "ABSOLUTE"
                                                    << "";
    QTest::newRow("missing") << "c.txt"
                             << "";
    QTest::newRow("folder") << "sub"
                            << "";
    // The null is appended as a QChar because a plain C string would end at it.
    QTest::newRow("name with a null") << QStringLiteral("a.txt") + QChar(0) << "";
}

void TestInclude::resolver()
{
    QFETCH(QString, name);
    QFETCH(QString, file);
    // The program folder is reached through a link, as a packaged install may be.
    QTemporaryDir real;
    QTemporaryDir other;
    QDir(real.path()).mkpath(QStringLiteral("include/sub"));
    writeFileBytes(real.filePath(QStringLiteral("include/a.txt")), "a");
    writeFileBytes(real.filePath(QStringLiteral("include/sub/b.txt")), "b");
    writeFileBytes(other.filePath(QStringLiteral("o.txt")), "o");
    QFile::link(real.filePath(QStringLiteral("include/a.txt")),
                real.filePath(QStringLiteral("include/inlink.txt")));
    QFile::link(other.filePath(QStringLiteral("o.txt")),
                real.filePath(QStringLiteral("include/outlink.txt")));
    // The program folder as the caller sees it: a link in one temporary folder to the real one in
    // the other, with a closing slash.
    const QString program = other.filePath(QStringLiteral("program")) + u'/';
    QVERIFY(QFile::link(real.path(), other.filePath(QStringLiteral("program"))));
    if (name == u"ABSOLUTE")
        name = real.filePath(QStringLiteral("include/a.txt"));

    const IncludePath path = resolveIncludePath(program, name);
    // joined is the path as put together, with the link unresolved and both slashes before
    // include, which is also the form seen in the message for a missing file.
    QCOMPARE(path.joined, program + QStringLiteral("/include/") + name);
    // The temporary folder may itself lie behind a link, so the expected base is made canonical
    // before the comparison.
    const QString base = QFileInfo(real.filePath(QStringLiteral("include"))).canonicalFilePath();
    QCOMPARE(path.file, file.isEmpty() ? QString() : base + u'/' + file);
}

// Keywords are found inside arguments too, and bk comes before include in the chain. In abk.txt it
// is followed by .txt>x, so bk does not fit, yet include is not tried either.
void TestInclude::hiddenByEarlierKeyword()
{
    MainFormFixture f;
    // The file and its block are valid, so nothing but the clash of keywords can keep the text
    // out.
    writeInclude(f, QStringLiteral("abk.txt"), "#define_x_X#end_x_");
    writeInclude(f, QStringLiteral("a.txt"), "#define_bk_X#end_bk_");
    f.text().setText(QStringLiteral("doc"));
    f.runCommand(QStringLiteral("include=abk.txt>x>>"));
    QCOMPARE(f.document(), QStringLiteral("doc"));
    // No command ran, so the typed text is still there unchanged.
    QCOMPARE(f.output(), QStringLiteral("include=abk.txt>x>>"));
    // A block named bk is the bk command's to run, never include's.
    f.runCommand(QStringLiteral("include=a.txt>bk>>"));
    QCOMPARE(f.document(), QStringLiteral("doc"));
    // Here bk is directly followed by >>, which makes it a complete command: the document was
    // saved as a backup and a.txt was never used.
    QCOMPARE(readFileBytes(f.folder() + QStringLiteral("backup/backup.bk")), QByteArray("doc"));
}

void TestInclude::readOnlyDocument()
{
    MainFormFixture f;
    // A valid block, so the read-only state is the one obstacle.
    writeInclude(f, QStringLiteral("a.txt"), "#define_x_X#end_x_");
    f.text().setText(QStringLiteral("doc"));
    f.runCommand(QStringLiteral("read_only=true>>"));
    f.runCommand(QStringLiteral("include=a.txt>x>>"));
    QCOMPARE(f.document(), QStringLiteral("doc"));
    QVERIFY(!f.text().isModified());
    // Counted over both commands: switching to read-only raises no error of its own, and include
    // raises exactly one.
    QCOMPARE(f.dialogs().errors().size(), 1);
    // The refused command stays in the editor instead of being cleared.
    QCOMPARE(f.command().text(), QStringLiteral("include=a.txt>x>>"));
}

// The mode this puts the file into the command editor, new into ViewText. An unknown mode or a
// missing file gives Empty and clears the command, whereas an empty mode or name also gives Empty
// but leaves the command standing.
void TestInclude::viewInc_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("commandText");
    QTest::addColumn<QString>("viewText");
    const QString text = QStringLiteral("一行目\r\n#define_x_X#end_x_\r\n");
    QTest::newRow("this") << "view_inc=a.txt>this>>"
                          << "VIEW_INC_THIS_FORM" << text << "";
    QTest::newRow("new") << "view_inc= a.txt > new >>"
                         << "VIEW_INC_NEW_FORM"
                         << "" << text;
    // Modes are case-sensitive: New is not new.
    QTest::newRow("other mode") << "view_inc=a.txt>New>>"
                                << "Empty"
                                << ""
                                << "";
    QTest::newRow("missing file") << "view_inc=b.txt>new>>"
                                  << "Empty"
                                  << ""
                                  << "";
    QTest::newRow("empty mode") << "view_inc=a.txt> >>"
                                << "Empty"
                                << "view_inc=a.txt> >>"
                                << "";
    QTest::newRow("empty name") << "view_inc=>this>>"
                                << "Empty"
                                << "view_inc=>this>>"
                                << "";
}

void TestInclude::viewInc()
{
    QFETCH(QString, command);
    QFETCH(QString, result);
    QFETCH(QString, commandText);
    QFETCH(QString, viewText);
    CommandFixture f;
    // Lines end in LF on disk; the editor shows them with CR LF.
    writeInclude(f, QStringLiteral("a.txt"), cp932(QStringLiteral("一行目\n#define_x_X#end_x_\n")));
    QCOMPARE(f.run(command), result);
    QCOMPARE(f.command().text(), commandText);
    QCOMPARE(f.core().ViewText, viewText);
}

void TestInclude::viewedFileRunsOnEnter()
{
    MainFormFixture f;
    writeInclude(f, QStringLiteral("cmd.txt"), "wrap_t=auto>>\r\n");
    // Wrapping is switched off first, so that finding it on at the end proves the viewed command
    // ran.
    f.text().setWordWrap(false);
    f.runCommand(QStringLiteral("view_inc=cmd.txt>this>>"));
    // view_inc only puts the text there; it takes the Enter below to run it.
    QCOMPARE(f.output(), QStringLiteral("wrap_t=auto>>\r\n"));
    QTest::keyClick(&f.command(), Qt::Key_Return);
    QVERIFY(f.text().wordWrap());
}

void TestInclude::viewerShowsNewFile()
{
    MainFormFixture f;
    writeInclude(f, QStringLiteral("a.txt"), cp932(QStringLiteral("一行目\n二行目\n")));
    // Kept for comparing addresses only: the command is expected to put another form in its place.
    TNewForm* before = f.form().NewForm;
    f.runCommand(QStringLiteral("view_inc=a.txt>new>>"));
    QVERIFY(f.form().NewForm != before);
    QCOMPARE(f.form().NewForm->NewEdit->text(), QStringLiteral("一行目\r\n二行目\r\n"));
    QCOMPARE(f.output(), QString());
}

void TestInclude::shippedExample()
{
    const QByteArray bytes =
        readFileBytes(QStringLiteral(KORVAN_SOURCE_DIR "/data/include/example.txt"));
    // Checked first because an empty result, as from an unreadable file, would pass the next check
    // with zero invalid bytes.
    QVERIFY(!bytes.isEmpty());
    QCOMPARE(Cp932::decode(bytes).invalidBytes, 0);
    MainFormFixture f;
    writeInclude(f, QStringLiteral("example.txt"), bytes);
    // Block names with the start of their text. greeting and closing begin with a break because
    // their text starts on the line after the marker; date starts right behind it.
    const std::pair<QString, QString> blocks[] = {
        {QStringLiteral("greeting"), QStringLiteral("\r\n拝啓")},
        {QStringLiteral("closing"), QStringLiteral("\r\nまずは")},
        {QStringLiteral("date"), QStringLiteral("令和")},
    };
    for (const auto& [block, start] : blocks) {
        // Each block has to go into an empty document, or startsWith would see the one inserted
        // before it.
        f.text().clearText();
        f.runCommand(QStringLiteral("include=example.txt>%1>>").arg(block));
        QCOMPARE(f.output(), QString());
        // Names the block in the failure message, as the loop would otherwise hide which one was
        // wrong.
        QVERIFY2(f.document().startsWith(start), qPrintable(block));
    }
}

QTEST_MAIN(TestInclude)
#include "tst_include.moc"
