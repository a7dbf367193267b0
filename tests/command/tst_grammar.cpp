#include "command/CommandScanner.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

struct Found
{
    QString keyword;
    QString arg1;
    QString arg2;
    bool bare = false;
    bool operator==(const Found&) const = default;
};

Found describe(const CommandCall& call)
{
    return {commandTable()[size_t(call.command)].keyword, call.arg1.toString(), call.arg2.toString(),
            call.bare};
}

// Every distinct command the scanner offers, in order, when each one declines to run.
QList<Found> scanAll(const QString& text)
{
    QList<Found> found;
    CommandScanner scanner(text, commandTable());
    qsizetype q = 0;
    while (auto call = scanner.next(q)) {
        const Found f = describe(*call);
        if (found.isEmpty() || !(found.last() == f))
            found << f;
        q = call->next;
    }
    return found;
}

// The documented loop, transcribed directly: at every position the first keyword of the chain
// found from there, the delimiters searched from there, the parts cut out and trimmed.
QList<Found> scanAllStraightforward(const QString& text)
{
    QList<Found> found;
    const auto table = commandTable();
    auto trim = [](QString s) {
        qsizetype a = 0, b = s.size();
        while (a < b && s[a].unicode() <= 32)
            ++a;
        while (b > a && s[b - 1].unicode() <= 32)
            --b;
        return s.mid(a, b - a);
    };
    auto between = [&](qsizetype a, qsizetype b) {
        return trim(text.mid(std::min(a, b), std::abs(b - a)));
    };
    for (qsizetype q = 0; q < text.size(); ++q) {
        int c = -1;
        qsizetype k = -1;
        for (size_t i = 0; i < table.size() && c < 0; ++i) {
            k = text.indexOf(table[i].keyword, q);
            if (k >= 0)
                c = int(i);
        }
        if (c < 0)
            continue;
        const qsizetype e = text.indexOf(u'=', q);
        const qsizetype g = text.indexOf(u'>', q);
        const qsizetype t = text.indexOf(QStringLiteral(">>"), q);
        const qsizetype name = k + table[c].keyword.size();
        CommandForm form = table[c].form;
        if (form == CommandForm::F5)
            form = (t >= 0 && e < 0) ? CommandForm::F4 : CommandForm::F1;
        Found f{table[c].keyword, {}, {}, false};
        bool ok = false;
        switch (form) {
        case CommandForm::F1:
            ok = e >= 0 && t >= 0 && between(name, e).isEmpty();
            f.arg1 = ok ? between(e + 1, t) : QString();
            break;
        case CommandForm::F2:
            ok = e >= 0 && g >= 0 && t >= 0 && between(name, e).isEmpty();
            f.arg1 = ok ? between(e + 1, g) : QString();
            f.arg2 = ok ? between(g + 1, t) : QString();
            break;
        default:
            ok = t >= 0 && !(form == CommandForm::F4 && e >= 0) && between(name, t).isEmpty();
            f.bare = true;
        }
        if (ok && (found.isEmpty() || !(found.last() == f)))
            found << f;
    }
    return found;
}

} // namespace

class TestGrammar : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstCommand_data();
    void firstCommand();
    void laterOffersOfTheSameKeyword();
    void sameAsStraightforwardLoop();
    void longTextWithoutCommand();
};

void TestGrammar::firstCommand_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("keyword"); // empty: nothing runs
    QTest::addColumn<QString>("arg1");
    QTest::addColumn<QString>("arg2");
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
    QTest::newRow("earlier keyword hides a command") << "view_inc=include.txt>new>>" << "" << "" << "" << false;
    QTest::newRow("count_word of copy runs copy") << "count_word=copy>>" << "copy" << "" << "" << true;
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
    QRandomGenerator random(20261216);
    for (int round = 0; round < 3000; ++round) {
        QString text;
        const int n = random.bounded(1, 12);
        for (int i = 0; i < n; ++i)
            text += pieces[random.bounded(pieces.size())];
        const auto fast = scanAll(text);
        const auto plain = scanAllStraightforward(text);
        if (!(fast == plain))
            QFAIL(qPrintable(QStringLiteral("differs on: ") + text));
    }
}

void TestGrammar::longTextWithoutCommand()
{
    // Many delimiters and keywords, none complete: must end, and find nothing.
    QString text;
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral("copy x> =");
    CommandScanner scanner(text, commandTable());
    QVERIFY(!scanner.next(0).has_value());
}

QTEST_MAIN(TestGrammar)
#include "tst_grammar.moc"
