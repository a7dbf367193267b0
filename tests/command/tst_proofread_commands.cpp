/*
 * Runs the proofreading commands from the command editor and compares what each leaves behind: the
 * result code from run(), the editor's answer, the viewer text in the core and the document
 * itself. Data functions supply a command with its expected texts, and each row works on a fresh
 * CommandFixture. Two things lie outside that fixture's objects: settings and word list are files
 * in its folder, and the dictionary path is an environment variable, which belongs to the whole
 * process. Both have to be in place before run() is called.
 */
#include "CommandFixture.h"
#include "NeededTool.h"
#include "command/BackgroundWork.h"
#include "core/ListingText.h"
#include "platform/Cp932.h"
#include "platform/Migemo.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

// find=…>> and check_style>> as commands: the command editor's answer, the viewer's list, the
// migemo dictionary present and missing, and the user's settings and list file. With
// check_sjis>>, the three that go through the whole text: their work runs while the window
// takes events, and a list of many findings is cut for the viewer.
class TestProofreadCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this after each test row, also after a failed one. Without it the path set in
    // find() would stay in the process and romajiWithTheDictionary() would look for a dictionary
    // that does not exist.
    void cleanup() { qunsetenv("KORVAN_MIGEMO_DICT"); }
    void find_data();
    void find();
    void romajiWithTheDictionary();
    void checkStyle_data();
    void checkStyle();
    void manyFindings_data();
    void manyFindings();
    void eventsTakenWhileWorking_data();
    void eventsTakenWhileWorking();
};

namespace {

// The bytes go out unchanged, with no text mode, so the caller chooses encoding and line breaks.
// The file is closed on return, so a command run next reads all of it. A failed open marks the
// test as failed but returns only from this helper.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

void TestProofreadCommands::find_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("listed");
    // Hiragana in the command finds full-width and half-width katakana alike. ガンジ differs by its
    // voiced first sound and 漢字 is not kana, so the count is 2.
    QTest::newRow("kana and width")
        << u"カンジ\r\nｶﾝｼﾞと漢字\r\nガンジ"_qs << u"find=かんじ>>"_qs
        << u"「かんじ」が 2 個見つかりました。\r\n"_qs << u"FIND_NEW_FORM"_qs
        << u"1:1\tカンジ\r\n2:1\tｶﾝｼﾞと漢字\r\n"_qs;
    // A search without findings leaves the viewer text alone, so "(kept)", put there by find(),
    // must still be there. An emptied list would fail this row.
    QTest::newRow("nothing found")
        << u"猫\r\n"_qs << u"find=ねこ>>"_qs << u"「ねこ」は見つかりません。\r\n"_qs << u"Empty"_qs
        << u"(kept)"_qs;
    QTest::newRow("empty") << u"猫"_qs << u"find=>>"_qs << u"探す語が空です。\r\n"_qs << u"Empty"_qs
                           << u"(kept)"_qs;
    // Without a dictionary the letters themselves are still searched, in both widths, and the
    // answer adds a hint. Two findings on one line list that line twice: the second starts at
    // column 10, after five letters, a blank, two kanji and a blank.
    QTest::newRow("romaji without the dictionary")
        << u"kanji 漢字 ｋａｎｊｉ"_qs << u"find=kanji>>"_qs
        << u"「kanji」が 2 個見つかりました。\r\n"
           u"ローマ字から漢字やかなを探すには cmigemo-common を入れてください。\r\n"_qs
        << u"FIND_NEW_FORM"_qs
        << u"1:1\tkanji 漢字 ｋａｎｊｉ\r\n1:10\tkanji 漢字 ｋａｎｊｉ\r\n"_qs;
}

void TestProofreadCommands::find()
{
    QFETCH(QString, document);
    QFETCH(QString, command);
    QFETCH(QString, output);
    QFETCH(QString, result);
    QFETCH(QString, listed);
    CommandFixture f;
    // Points at a file that does not exist, so these rows give the same answer whether or not the
    // machine has a dictionary.
    qputenv("KORVAN_MIGEMO_DICT", QFile::encodeName(f.folder() + u"no/migemo-dict"_qs));
    f.core().ViewText = u"(kept)"_qs;
    f.text().setText(document);
    f.text().setSelection(1, 1);
    QCOMPARE(f.run(command), result);
    QCOMPARE(f.output(), output);
    QCOMPARE(f.core().ViewText, listed);
    QCOMPARE(f.text().text(), document);
    QCOMPARE(f.text().selStart(), qsizetype(1));
    QVERIFY(!f.text().isModified());
}

void TestProofreadCommands::romajiWithTheDictionary()
{
    if (!QFileInfo(Migemo::defaultDictionary()).isFile())
        SKIP_WITHOUT("the migemo dictionary (Debian cmigemo-common) is not installed");
    CommandFixture f;
    // The reading covers 漢字 and the three kana spellings, 4 in all; 幹線 shares only the start of
    // the reading and is not listed. In the second line each word and its comma move the column
    // on: 1, then 5, then 9.
    f.text().setText(u"漢字を書く。\r\nかんじ、カンジ、ｶﾝｼﾞ、幹線。"_qs);
    QCOMPARE(f.run(u"find=kanji>>"_qs), u"FIND_NEW_FORM"_qs);
    QCOMPARE(f.output(),
             u"「kanji」が 4 個見つかりました。\r\nローマ字の読みも探しました。\r\n"_qs);
    QCOMPARE(f.core().ViewText, u"1:1\t漢字を書く。\r\n2:1\tかんじ、カンジ、ｶﾝｼﾞ、幹線。\r\n"
                                u"2:5\tかんじ、カンジ、ｶﾝｼﾞ、幹線。\r\n"
                                u"2:9\tかんじ、カンジ、ｶﾝｼﾞ、幹線。\r\n"_qs);
    // Text that is not romaji never goes to the dictionary.
    QCOMPARE(f.run(u"find=漢字>>"_qs), u"FIND_NEW_FORM"_qs);
    QCOMPARE(f.output(), u"「漢字」が 1 個見つかりました。\r\n"_qs);
}

void TestProofreadCommands::checkStyle_data()
{
    QTest::addColumn<QByteArray>("ini");   // korvan.ini; empty: none
    QTest::addColumn<QByteArray>("hyoki"); // hyoki.txt; empty: none
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("listed");
    const QString document = u"猫がいた。ｶﾅ\r\n「はい。」ねこ"_qs;
    // Two half-width kana side by side make one finding, at column 6 behind the five characters of
    // 猫がいた。 Both checks are on when there is no settings file.
    QTest::newRow("defaults") << QByteArray() << QByteArray()
                              << u"文体の指摘が 2 件あります。\r\n"_qs
                              << u"1:6\t半角カナ\t猫がいた。ｶﾅ\r\n"
                                 u"2:4\t閉じかっこの前の「。」\t「はい。」ねこ\r\n"_qs;
    // The setting removes the kana finding and the list adds one, so the count stays 2 while the
    // lines differ. The list line starting with a semicolon adds nothing, and of the pair 猫 ねこ
    // only the second spelling is reported: the 猫 at 1:1 is not.
    QTest::newRow("switched off, with a list")
        << QByteArray("[Application]\r\nTop=1\r\n[Style]\r\nHalfWidthKana=0\r\n")
        << Cp932::encode(u"; 猫の書き方\r\n猫 ねこ\r\n"_qs).bytes
        << u"文体の指摘が 2 件あります。\r\n"_qs
        << u"2:4\t閉じかっこの前の「。」\t「はい。」ねこ\r\n"
           u"2:6\t表記ゆれ（hyoki.txt） 猫／ねこ\t「はい。」ねこ\r\n"_qs;
    // 0, false and off each switch a check off. HyokiList=off silences the list even though
    // hyoki.txt is there and ねこ is in the text.
    QTest::newRow("everything off")
        << QByteArray(
               "[Style]\r\nHalfWidthKana=0\r\nPeriodBeforeBracket=false\r\nHyokiList=off\r\n")
        << Cp932::encode(u"猫 ねこ\r\n"_qs).bytes << u"文体の指摘はありません。\r\n"_qs
        << u"(kept)"_qs;
}

void TestProofreadCommands::checkStyle()
{
    QFETCH(QByteArray, ini);
    QFETCH(QByteArray, hyoki);
    QFETCH(QString, output);
    QFETCH(QString, listed);
    CommandFixture f;
    if (!ini.isEmpty())
        writeFile(f.folder() + u"korvan.ini"_qs, ini);
    if (!hyoki.isEmpty())
        writeFile(f.folder() + u"hyoki.txt"_qs, hyoki);
    f.core().ViewText = u"(kept)"_qs;
    // The line and column numbers in the data rows are counted in this text, so a change here
    // means changing them too.
    const QString document = u"猫がいた。ｶﾅ\r\n「はい。」ねこ"_qs;
    f.text().setText(document);
    QCOMPARE(f.run(u"check_style>>"_qs),
             listed == u"(kept)"_qs ? u"Empty"_qs : u"CHECK_STYLE_NEW_FORM"_qs);
    QCOMPARE(f.output(), output);
    QCOMPARE(f.core().ViewText, listed);
    QCOMPARE(f.text().text(), document);
    QVERIFY(!f.text().isModified());
    QVERIFY(f.dialogs().requests().isEmpty());
}

namespace {

QString repeated(const QString& line, qsizetype times)
{
    QString text;
    for (qsizetype i = 0; i < times; ++i)
        text += line;
    return text;
}

} // namespace

// More findings than a viewer is given: the command editor counts them all, the list says how
// many there are and holds the first ListedFindings, each in its usual line:column form.
void TestProofreadCommands::manyFindings_data()
{
    // Each line must hold exactly one finding, because manyFindings() takes the number of lines as
    // the expected count.
    QTest::addColumn<QString>("line");    // the document is this line, repeated
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("output");  // %1: the count
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("listed");  // the listed line of document line %1
    QTest::newRow("find") << u"猫がいた\r\n"_qs << u"find=猫>>"_qs
                          << u"「猫」が %1 個見つかりました。\r\n"_qs << u"個"_qs
                          << u"%1:1\t猫がいた"_qs;
    QTest::newRow("check_sjis") << u"xé\r\n"_qs << u"check_sjis>>"_qs
                                << u"CP932 で保存できない文字が %1 個あります。\r\n"_qs << u"個"_qs
                                << u"%1:2\té\tU+00E9"_qs;
    QTest::newRow("check_style") << u"猫がいた。ｶﾅ\r\n"_qs << u"check_style>>"_qs
                                 << u"文体の指摘が %1 件あります。\r\n"_qs << u"件"_qs
                                 << u"%1:6\t半角カナ\t猫がいた。ｶﾅ"_qs;
}

void TestProofreadCommands::manyFindings()
{
    QFETCH(QString, line);
    QFETCH(QString, command);
    QFETCH(QString, output);
    QFETCH(QString, unit);
    QFETCH(QString, listed);
    // The limit itself, one above it and far above it: the first must come uncut, the other two
    // cut to the same length.
    for (const qsizetype lines : {ListedFindings, ListedFindings + 1, 3 * ListedFindings + 7}) {
        CommandFixture f;
        f.text().setText(repeated(line, lines));
        f.run(command);
        QCOMPARE(f.output(), output.arg(lines));
        const QStringList got = f.core().ViewText.split(u"\r\n"_qs);
        // The list ends with a break, so split() gives an empty last part. With a limit of L an
        // uncut list has L + 1 parts and a cut one L + 2, the heading being the extra one.
        const bool cut = lines > ListedFindings;
        // Every finding listed has its line; a cut list has one more, first, and no other.
        QCOMPARE(got.size(), ListedFindings + (cut ? 1 : 0) + 1);
        QCOMPARE(got.last(), QString());
        if (cut)
            QCOMPARE(got.first(), u"全部で %1 %2あります。初めの %3 %2を示します。"_qs.arg(
                                      QString::number(lines), unit,
                                      QString::number(ListedFindings)));
        const qsizetype first = cut ? 1 : 0;
        // The first two, the middle and the last listed line stand for the rest. Findings count
        // from 1 and the list from 0, so entry i belongs to document line i + 1, one place further
        // down under a heading.
        for (qsizetype i : {qsizetype(0), qsizetype(1), ListedFindings / 2, ListedFindings - 1})
            QCOMPARE(got[first + i], listed.arg(i + 1));
    }
}

// The work goes on while the window takes events: an event posted before Enter comes while
// the command runs, sees it running and its command editor locked, and the command still
// writes its usual output afterwards.
void TestProofreadCommands::eventsTakenWhileWorking_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("output");
    QTest::newRow("find") << u"find=猫>>"_qs << u"「猫」が 3 個見つかりました。\r\n"_qs;
    QTest::newRow("check_sjis") << u"check_sjis>>"_qs
                                << u"CP932 で保存できない文字はありません。\r\n"_qs;
    QTest::newRow("check_style") << u"check_style>>"_qs << u"文体の指摘はありません。\r\n"_qs;
}

void TestProofreadCommands::eventsTakenWhileWorking()
{
    QFETCH(QString, command);
    QFETCH(QString, output);
    CommandFixture f;
    // The text has three 猫 for the search and nothing for the two checks to report, so each
    // command has a fixed answer.
    f.text().setText(u"　猫と猫と猫\r\n"_qs);
    bool seen = false, running = false, locked = false;
    QString shown;
    // The call is queued, so it waits until the command lets events in. It only records what it
    // sees: a failed check inside the lambda would leave the lambda and not the test.
    QMetaObject::invokeMethod(
        &f.command(),
        [&] {
            seen = true;
            running = backgroundWorkRunning();
            locked = f.command().isReadOnly();
            shown = f.command().text();
        },
        Qt::QueuedConnection);
    f.run(command);
    QVERIFY2(seen, "no event was taken while the command ran");
    // Seeing the event is not enough, since it could have come after the work. These two values
    // show that it came during it.
    QVERIFY(running);
    QVERIFY(locked);
    // While the work runs the editor shows a line ending in an ellipsis; the next comparison shows
    // that the answer replaces it.
    QVERIFY2(shown.endsWith(u"…\r\n"_qs), qPrintable(shown));
    QCOMPARE(f.output(), output);
    QVERIFY(!f.command().isReadOnly());
    QVERIFY(!backgroundWorkRunning());
}

QTEST_MAIN(TestProofreadCommands)
#include "tst_proofread_commands.moc"
