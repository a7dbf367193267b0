/*
 * Checks the audit of text that CP932 cannot hold against fixed examples and against the encoder
 * itself. The audit turns a text into a list of problems with line, column and code, which
 * describe() flattens to a short string so that one comparison covers them all. Two more tests fix
 * the wording of the listing and the summary. The random test builds its expected list from
 * repeated calls to Cp932::encode, so a change to the encoder's rules must be matched in the
 * audit.
 */
#include "core/Cp932Audit.h"
#include "platform/Cp932.h"

#include <QRandomGenerator>
#include <QTest>

// The audit lists every place a save would refuse, where the user sees it.
class TestCp932Audit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void problems_data();
    void problems();
    void listing();
    void summary();
    void agreesWithTheWriterOnRandomText();
};

namespace {

// A kept byte is stored as 0xF700 plus its value, so the low eight bits give the byte back: 0xF781
// stands for 0x81.
const QChar kKept81(0xF781); // a kept lead byte 0x81
const QChar kKept80(0xF780); // a kept byte that leads nothing

QString emoji()
{
    const char32_t c = 0x1F600;
    return QString::fromUcs4(&c, 1);
}

// "line:column:code" with a "b" for a kept byte, space separated.
QString describe(const std::vector<AuditProblem>& problems)
{
    QStringList parts;
    for (const AuditProblem& p : problems)
        parts << QStringLiteral("%1:%2:%3%4")
                     .arg(p.line)
                     .arg(p.column)
                     .arg(uint(p.code), 0, 16)
                     .arg(p.keptByte ? QStringLiteral("b") : QString());
    return parts.join(u' ');
}

} // namespace

void TestCp932Audit::problems_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("clean Japanese") << u"吾輩は猫である。\r\nｱｲｳ ～ ①"_qs << QString();
    QTest::newRow("one in the first line") << u"aé"_qs << "1:2:e9";
    // The é on the second line is 2:2. The empty third line counts, so the last one is 4:2.
    QTest::newRow("CR LF ends a line, columns restart")
        << u"あい\r\nうé\r\n\r\nxé"_qs << "2:2:e9 4:2:e9";
    QTest::newRow("LF and lone CR end lines too") << u"a\né\rbé"_qs << "2:1:e9 3:2:e9";
    QTest::newRow("character outside the BMP counts once")
        << (emoji() + emoji() + u"é"_qs) << "1:1:1f600 1:2:1f600 1:3:e9";
    // The letter between the halves keeps them from forming a pair, and each half takes a column
    // of its own.
    QTest::newRow("lone surrogates are listed")
        << (QString(QChar(0xD800)) + u'a' + QChar(0xDC00)) << "1:1:d800 1:3:dc00";
    // A lead byte 0x81 followed by A, 0x41, would be read back as one double-byte character, so
    // the kept byte is the problem and not the letter.
    QTest::newRow("kept byte joining a typed letter") << (u"ab"_qs + kKept81 + u'A')
                                                      << "1:3:81b";
    // CR is no valid trail byte, so nothing can join across the break.
    QTest::newRow("kept byte before a break is fine") << (QString(kKept81) + u"\r\nA"_qs)
                                                       << QString();
    QTest::newRow("kept byte that leads nothing is fine") << (QString(kKept80) + u'A')
                                                           << QString();
    // Only the first is listed: the second could serve as its trail byte, but has nothing after it
    // to swallow.
    QTest::newRow("two kept bytes brought together") << (QString(kKept81) + kKept81)
                                                      << "1:1:81b";
    QTest::newRow("wave dash variants are encodable") << u"〜−"_qs << QString();
}

void TestCp932Audit::problems()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const std::vector<AuditProblem> found = auditCp932(text);
    QCOMPARE(describe(found), expected);
    // The plain count must agree with the length of the list, or a caller using one would
    // contradict the other.
    QCOMPARE(Cp932::refusalCount(text), qsizetype(found.size()));
}

void TestCp932Audit::listing()
{
    // Puts an ordinary character, a surrogate pair, an invisible character and a kept byte into
    // one text. The emoji takes one column, so U+200B after it stands at 2:4, identified by its
    // code alone.
    const QString text = u"a\r\nbé"_qs + emoji() + QChar(0x200B) + u"\r\n"_qs + kKept81 + u'A';
    QCOMPARE(auditListing(auditCp932(text)),
             u"2:2\té\tU+00E9\r\n"
             "2:3\t"_qs + emoji() + u"\tU+1F600\r\n"
             "2:4\t\tU+200B\r\n"
             "3:1\t0x81\t読めなかったバイト。後ろの文字と続けて別の文字として読まれてしまいます\r\n"_qs);
    QCOMPARE(auditListing({}), QString());
}

void TestCp932Audit::summary()
{
    QCOMPARE(auditSummary(0), u"CP932 で保存できない文字はありません。"_qs);
    QCOMPARE(auditSummary(12), u"CP932 で保存できない文字が 12 個あります。"_qs);
}

// Random texts mixing clean characters, unencodable ones, kept bytes and breaks: the audit
// lists exactly the places the writer stops at, found by writing again after each refusal,
// with lines and columns counted from the text before each.
void TestCp932Audit::agreesWithTheWriterOnRandomText()
{
    const QList<QString> pool{u"a"_qs,   u"あ"_qs,  u"漢"_qs,  u"ｱ"_qs,   u"\r\n"_qs, u"\n"_qs,
                              u"\r"_qs,  u"é"_qs,   emoji(),   QString(kKept81), QString(kKept80),
                              QString(QChar(0xF7EE)), u"A"_qs, QString(QChar(0xDC00)),
                              QString(QChar(0xD83D)), Cp932::decode("\xEE\x7A").text,
                              u"@"_qs,   u"\u3000"_qs};
    // A fixed seed repeats the same 3000 texts on every run, so a failure can be reproduced.
    QRandomGenerator random(23);
    for (int round = 0; round < 3000; ++round) {
        QString text;
        const int length = int(random.bounded(30));
        // Separate picks can combine: CR then LF makes one break, and 0xD83D then 0xDC00 makes the
        // pair U+1F400.
        for (int i = 0; i < length; ++i)
            text += pool[random.bounded(int(pool.size()))];

        std::vector<AuditProblem> expected;
        for (qsizetype start = 0;;) {
            // The encoder reports only the first refusal, as an index into the part it was given,
            // so start is added to get the place in the whole text.
            const Cp932::Encoded e = Cp932::encode(QStringView(text).mid(start));
            if (e.badIndex < 0)
                break;
            const qsizetype at = start + e.badIndex;
            const QString before = text.left(at);
            QString lastLine = before;
            // CR LF has to be folded before lone CR. The other way round, each CR LF would count
            // as two breaks and push the line number too high.
            lastLine.replace(u"\r\n"_qs, u"\n"_qs).replace(u'\r', u'\n');
            AuditProblem p;
            p.line = lastLine.count(u'\n') + 1;
            p.column = lastLine.mid(lastLine.lastIndexOf(u'\n') + 1).toUcs4().size() + 1;
            const bool pair = text[at].isHighSurrogate() && at + 1 < text.size() &&
                              text[at + 1].isLowSurrogate();
            p.keptByte = e.joinsNext;
            p.code = e.joinsNext ? (text[at].unicode() & 0xFF)
                     : pair      ? QChar::surrogateToUcs4(text[at], text[at + 1])
                                 : text[at].unicode();
            expected.push_back(p);
            // Resumes behind the refused character. A kept byte moves on by one only, so the
            // character it would join is examined itself: two kept 0x81 before an A yield two
            // problems.
            start = at + (pair ? 2 : 1);
        }
        const QString got = describe(auditCp932(text));
        // Comparing the strings checks place, code, order and number at once. The failing text is
        // printed as hex so that its breaks stay visible.
        if (got != describe(expected))
            QFAIL(qPrintable(u"text "_qs + QString::fromLatin1(text.toUtf8().toHex(' ')) +
                             u": "_qs + got + u" instead of "_qs + describe(expected)));
    }
}

QTEST_GUILESS_MAIN(TestCp932Audit)
#include "tst_cp932_audit.moc"
