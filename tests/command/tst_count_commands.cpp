// count_word and command_list through the command editor; the occurrence count on its own.
#include "MainFormFixture.h"

#include "command/WordCount.h"

// Most rows go through the real window, so they cover the parsing of the command, the count and
// the message together; occurrences() calls the counting function directly.
class CountCommandsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void countWord_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("output");
        // Matches start at 0, 3 and 6; word boundaries play no part.
        QTest::newRow("inside words") << "abcab ab"
                                      << "count_word=ab>>"
                                      << "「ab」は 3 個あります。";
        // The search goes on behind each match: after the one at 0 a single "a" is left, so the
        // count is 1 and not 2.
        QTest::newRow("no overlap, odd") << "aaa"
                                         << "count_word=aa>>"
                                         << "「aa」は 1 個あります。";
        QTest::newRow("no overlap, even") << "aaaa"
                                          << "count_word=aa>>"
                                          << "「aa」は 2 個あります。";
        QTest::newRow("case-sensitive") << "abcab ab"
                                        << "count_word=Ab>>"
                                        << "「Ab」は 0 個あります。";
        // Blanks around the word are trimmed and the one inside stays. The middle "a  b" has two
        // blanks and does not match, which leaves 2.
        QTest::newRow("inner blank kept") << "a b a  b a b"
                                          << "count_word= a b >>"
                                          << "「a b」は 2 個あります。";
        QTest::newRow("first = ends the name") << "a=b a=b"
                                               << "count_word=a=b>>"
                                               << "「a=b」は 2 個あります。";
        QTest::newRow("empty document") << ""
                                        << "count_word=x>>"
                                        << "「x」は 0 個あります。";
        QTest::newRow("Japanese") << "日本語の日本、にほん"
                                  << "count_word=日本>>"
                                  << "「日本」は 2 個あります。";
        // The document is set with a bare LF, yet a word holding CR LF is found, so the count runs
        // on text whose line breaks are CR LF.
        QTest::newRow("across a line break") << "ab\ncd\nab"
                                             << "count_word=b\r\nc>>"
                                             << "「b\r\nc」は 1 個あります。";
        // Only the message shows the difference here: with U+3000 trimmed the word would be "a",
        // which also occurs twice.
        QTest::newRow("ideographic space kept") << "a　a　"
                                                << "count_word=a　>>"
                                                << "「a　」は 2 個あります。";
        QTest::newRow("empty word") << "abc"
                                    << "count_word=>>"
                                    << "数える語が空です。";
        QTest::newRow("blank word") << "a b"
                                    << "count_word=  >>"
                                    << "数える語が空です。";
    }
    void countWord()
    {
        QFETCH(QString, document);
        QFETCH(QString, command);
        QFETCH(QString, output);
        MainFormFixture f;
        f.text().setText(document);
        f.runCommand(command);
        // The report ends in a line break, which the data rows leave out.
        QCOMPARE(f.output(), output + QStringLiteral("\r\n"));
        // An empty word is reported in the output as well, not in an error box.
        QVERIFY(f.dialogs().errors().isEmpty());
    }

    void countWordLeavesTheDocumentAlone()
    {
        MainFormFixture f;
        f.text().setText(QStringLiteral("x ax\r\nxx"));
        // The selection covers "ax" only, but the count of 4 is for the whole document, and the
        // selection has to survive it.
        f.text().setSelection(2, 2);
        f.runCommand(QStringLiteral("count_word=x>>"));
        QCOMPARE(f.output(), QStringLiteral("「x」は 4 個あります。\r\n"));
        QCOMPARE(f.text().selStart(), 2);
        QCOMPARE(f.text().selLength(), 2);
        QVERIFY(!f.text().isModified());
        QCOMPARE(f.document(), QStringLiteral("x ax\r\nxx"));
    }

    void occurrences_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("word");
        // A row's value must have exactly the column's type, so the numbers are wrapped in
        // qsizetype; a plain int would not match.
        QTest::addColumn<qsizetype>("count");
        QTest::newRow("word longer than text") << "ab"
                                               << "abc" << qsizetype(0);
        QTest::newRow("whole text") << "abc"
                                    << "abc" << qsizetype(1);
        QTest::newRow("at both ends") << "xyx"
                                      << "x" << qsizetype(2);
        // Matches are taken at 0 and 4. The candidate at 2 overlaps the first match and is
        // skipped; counting overlaps would give 3.
        QTest::newRow("overlapping candidates") << "abababa"
                                                << "aba" << qsizetype(2);
        // An empty word counts as 0. A search that steps on by the word's length would otherwise
        // never advance.
        QTest::newRow("empty word") << "abc"
                                    << "" << qsizetype(0);
    }
    void occurrences()
    {
        QFETCH(QString, text);
        QFETCH(QString, word);
        QFETCH(qsizetype, count);
        QCOMPARE(countOccurrences(text, word), count);
    }
};

QTEST_MAIN(CountCommandsTest)
#include "tst_count_commands.moc"
