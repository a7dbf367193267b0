/*
 * Pins down which command the scanner finds in a text, with which arguments, and in which order it
 * makes its offers. Fixed rows check the first offer through CommandScanner::next, while random
 * texts compare the complete list of offers from scanAll with a second list that must be equal.
 * That second list comes either from a plain reference loop or from the same scan with a shortened
 * command table. The random generators have fixed seeds, so a failing text comes back on the next
 * run.
 */
#include "ScanReference.h"
#include "command/CommandScanner.h"

#include <QRandomGenerator>
#include <QTest>

using namespace scanref;

class TestGrammar : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstCommand_data();
    void firstCommand();
    void laterOffersOfTheSameKeyword();
    void sameAsStraightforwardLoop();
    void longTextWithoutCommand();
    void laterKeywordsChangeNoOldText();
};

void TestGrammar::firstCommand_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("keyword"); // empty: nothing runs
    QTest::addColumn<QString>("arg1");
    QTest::addColumn<QString>("arg2");
    // Tells copy>> from copy=>>: both have an empty first argument, but only the form without = is
    // bare.
    QTest::addColumn<bool>("bare");
    QTest::newRow("bare copy") << "copy>>" << "copy" << "" << "" << true;
    QTest::newRow("keywords are case-sensitive") << "COPY>>" << "" << "" << "" << false;
    QTest::newRow("text before the keyword") << "please copy>>" << "copy" << "" << "" << true;
    QTest::newRow("keyword inside a word") << "xcopy>>" << "copy" << "" << "" << true;
    QTest::newRow("name part not empty") << "copy x>>" << "" << "" << "" << false;
    QTest::newRow("blanks trimmed") << "save_timer = on >>" << "save_timer" << "on" << "" << false;
    QTest::newRow("over two lines") << "copy\r\n>>\r\n" << "copy" << "" << "" << true;
    QTest::newRow("ideographic space stays") << "save_timer=on\u3000>>" << "save_timer" << "on\u3000" << "" << false;
    // Chain order wins; its first fitting offer has the wrong argument and declines.
    QTest::newRow("chain order wins") << "wrap_c=auto>> alignment=center>>" << "alignment" << ">> alignment=" << "" << false;
    // The keyword include is found inside the file name, and that is enough to keep view_inc from
    // running.
    QTest::newRow("earlier keyword hides a command") << "view_inc=include.txt>new>>" << "" << "" << "" << false;
    // The same rule as chain order: copy is taken although count_word stands first in the text.
    QTest::newRow("count_word of copy runs copy") << "count_word=copy>>" << "copy" << "" << "" << true;
    // The first > ends the first argument. With no second argument given, the last > is left over
    // as arg2, whereas print=3>some text>> fills both.
    QTest::newRow("print to clp") << "print=clp>>" << "print" << "clp" << ">" << false;
    QTest::newRow("two arguments") << "print=3>some text>>" << "print" << "3" << "some text" << false;
    QTest::newRow("hex slot") << "print=$A>x>>" << "print" << "$A" << "x" << false;
    QTest::newRow("empty editor") << "" << "" << "" << "" << false;
    QTest::newRow("only a break") << "\r\n" << "" << "" << "" << false;
    QTest::newRow("size command") << "count_all_lines>>" << "count_all_lines" << "" << "" << true;
    QTest::newRow("F3 ignores =") << "bk=1>>" << "" << "" << "" << false;
    QTest::newRow("F4 refuses =") << "cur_dir>> a=b" << "" << "" << "" << false;
    QTest::newRow("F5 with argument") << "copy=-2>>" << "copy" << "-2" << "" << false;
    QTest::newRow("F5 empty argument") << "copy=>>" << "copy" << "" << "" << false;
    QTest::newRow("delimiter before keyword") << "=copy>>" << "copy" << "" << "" << true;
    QTest::newRow("no end delimiter") << "copy=3>" << "" << "" << "" << false;
    QTest::newRow("writer's tool") << "count_chars>>" << "count_chars" << "" << "" << true;
    // zenkaku is a valid tool and comes first in the text, yet copy wins, because the tools stand
    // behind the older commands in the table.
    QTest::newRow("an old keyword comes first") << "zenkaku>> copy>>" << "copy" << "" << "" << true;
    QTest::newRow("a failed old command lets a tool run later")
        << "alignment=x>> check_sjis>>" << "alignment" << "x" << "" << false;
    QTest::newRow("tools take no argument") << "hankaku=1>>" << "" << "" << "" << false;
}

void TestGrammar::firstCommand()
{
    QFETCH(QString, text);
    QFETCH(QString, keyword);
    QFETCH(QString, arg1);
    QFETCH(QString, arg2);
    QFETCH(bool, bare);
    CommandScanner scanner(text, commandTable());
    const auto call = scanner.next(0);
    // Rows with an empty keyword end here: their argument columns are not compared, and the check
    // below keeps an empty optional from being dereferenced.
    QCOMPARE(call.has_value(), !keyword.isEmpty());
    if (call) {
        const Found f = describe(*call);
        QCOMPARE(f.keyword, keyword);
        QCOMPARE(f.arg1, arg1);
        QCOMPARE(f.arg2, arg2);
        QCOMPARE(f.bare, bare);
    }
}

void TestGrammar::laterOffersOfTheSameKeyword()
{
    // The text of the row "chain order wins", whose first offer of alignment carries a wrong
    // argument. The scan has to go on after it and reach the second alignment, with center.
    const QList<Found> offers = scanAll(QStringLiteral("wrap_c=auto>> alignment=center>>"));
    QCOMPARE(offers.size(), 2);
    QCOMPARE(offers[1].keyword, QStringLiteral("alignment"));
    QCOMPARE(offers[1].arg1, QStringLiteral("center"));
}

void TestGrammar::sameAsStraightforwardLoop()
{
    // Texts built from pieces that make keywords, delimiters and blanks collide.
    const QStringList pieces{"copy", "cut", "print", "include", "view_inc", "count_word", "bk",
                             "cur_dir", "save_timer", "=", ">", ">>", " ", "\r\n", "a", "3", "on",
                             "\u3000", "co", "py"};
    // A fixed seed makes the 3000 texts the same on each run.
    QRandomGenerator random(20261216);
    for (int round = 0; round < 3000; ++round) {
        QString text;
        // The upper bound is exclusive, so a text has 1 to 11 pieces. Neighbours such as co and py
        // can join into a keyword.
        const int n = random.bounded(1, 12);
        for (int i = 0; i < n; ++i)
            text += pieces[random.bounded(pieces.size())];
        const auto fast = scanAll(text);
        const auto plain = scanAllStraightforward(text);
        // Compared by hand rather than with QCOMPARE so that the failure message shows the text
        // that caused it.
        if (!(fast == plain))
            QFAIL(qPrintable(QStringLiteral("differs on: ") + text));
    }
}

void TestGrammar::longTextWithoutCommand()
{
    // Many delimiters and keywords, none complete: must end, and find nothing.
    QString text;
    // Nine characters, 20000 times, make 180,000. No two > ever touch, so the closing >> is
    // missing throughout, and a scanner that rescanned the rest for each keyword would become very
    // slow here.
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral("copy x> =");
    CommandScanner scanner(text, commandTable());
    QVERIFY(!scanner.next(0).has_value());
}

// The writer's tools stand after the 22 commands: any text without their keywords is scanned
// exactly as the 22 alone would scan it.
void TestGrammar::laterKeywordsChangeNoOldText()
{
    const auto all = commandTable();
    // 22 older commands and 7 tools. Adding a command changes this count, and the next checks make
    // sure the split still falls behind command_list.
    QCOMPARE(all.size(), size_t(29));
    const auto old = all.first(22);
    QCOMPARE(old.back().keyword, QStringLiteral("command_list"));
    // Several tool names are cut in two, such as check and _sjis or zen and kaku, so texts hold
    // both complete names and near misses.
    const QStringList pieces{"copy", "cut", "print", "count_", "count_word", "count_all_lines",
                             "check", "_sjis", "_style", "find", "zen", "han", "kaku", "chars", "gen", "ko",
                             "bk", "=", ">",
                             ">>", " ", "\r\n", "a"};
    QRandomGenerator random(23);
    int withoutNewWords = 0;
    for (int round = 0; round < 5000; ++round) {
        QString text;
        const int n = random.bounded(1, 12);
        for (int i = 0; i < n; ++i)
            text += pieces[random.bounded(pieces.size())];
        // Seven words for the seven entries behind the first 22. A tool added to the table needs
        // its word here too, or its offers would count as changes to old text.
        const bool newWords = text.contains(u"check_sjis") || text.contains(u"count_chars") ||
                              text.contains(u"zenkaku") || text.contains(u"hankaku") ||
                              text.contains(u"find") || text.contains(u"check_style") ||
                              text.contains(u"genko");
        const QList<Found> before = scanAll(text, old);
        // Both scans read the same text; only the length of the table differs.
        const QList<Found> after = scanAll(text, all);
        if (!newWords) {
            ++withoutNewWords;
            if (!(before == after))
                QFAIL(qPrintable(QStringLiteral("changed: ") + text));
        }
        // With them, every offer of an old command is still made, in the same order.
        QList<Found> oldOffers;
        // Drops the tools' offers and keeps the order of the rest, so the list can be compared
        // with the scan that knows no tools.
        for (const Found& f : after)
            if (!f.keyword.isEmpty() && std::any_of(old.begin(), old.end(), [&](const CommandSpec& c) {
                    return c.keyword == f.keyword;
                }))
                oldOffers << f;
        if (!(oldOffers == before))
            QFAIL(qPrintable(QStringLiteral("old offers changed: ") + text));
    }
    // Guards against an empty proof: if nearly all texts held a tool name, the strict comparison
    // above would hardly have run.
    QVERIFY(withoutNewWords > 1000);
}

QTEST_MAIN(TestGrammar)
#include "tst_grammar.moc"
