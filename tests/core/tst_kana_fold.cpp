/*
 * Exercises a search that treats hiragana, katakana and full or half width as equal, from the
 * folding up to the listing shown for the matches. foldForSearch() shortens the text where a
 * half-width kana joins its mark, so FoldedFind has to map each match back to the original, and
 * the tests compare those original positions. Migemo readings become a regular expression that
 * finds further spellings beside the needle. A second, independent folding serves as a reference
 * for random texts, and LineLocator supplies the place and surroundings of a position.
 */
#include "core/FoldedFind.h"
#include "core/KanaFold.h"
#include "core/LineLocator.h"
#include "core/WidthConversion.h"
#include "platform/Migemo.h"

#include <QRandomGenerator>
#include <QTest>

// The search that forgives kana and width: the folding, the positions mapped back, and
// migemo's readings turned into a pattern that holds nothing but literals.
class TestKanaFold : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fold_data();
    void fold();
    void find_data();
    void find();
    void findAgreesWithAReference();
    void readingsPattern_data();
    void readingsPattern();
    void readingsAreFoundBesideTheNeedle();
    void brokenReadingsAreRefused();
    void listing();
    void locatorAround_data();
    void locatorAround();
};

void TestKanaFold::fold_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");
    QTest::addColumn<QList<qsizetype>>("joins");
    QTest::newRow("katakana to hiragana")
        << u"カンジヴヵヶヽヾ"_qs << u"かんじゔゕゖゝゞ"_qs << QList<qsizetype>{};
    QTest::newRow("no hiragana twin stays") << u"ヷー・"_qs << u"ヷー・"_qs << QList<qsizetype>{};
    // The joins are positions in the folded text, one for each character made of two units: じ at
    // 2, ぱ at 3 and ゔ at 4.
    QTest::newRow("half-width kana join their marks")
        << u"ｶﾝｼﾞﾊﾟｳﾞ"_qs << u"かんじぱゔ"_qs << QList<qsizetype>{2, 3, 4};
    // ｱ and ﾜ have no voiced form here, so their marks become full-width marks of their own and no
    // join is recorded.
    QTest::newRow("a mark that joins nothing stays a mark")
        << u"ｱﾞﾜﾞﾟ"_qs << u"あ゛わ゛゜"_qs << QList<qsizetype>{};
    QTest::newRow("full-width ASCII and space")
        << u"ＡＢｃ１！　～"_qs << u"ABc1! ~"_qs << QList<qsizetype>{};
    QTest::newRow("half-width punctuation")
        << u"｢ｰ｣､｡･"_qs << u"「ー」、。・"_qs << QList<qsizetype>{};
    QTest::newRow("case, kanji, breaks and surrogates stay")
        << u"aB漢\r\n😀"_qs << u"aB漢\r\n😀"_qs << QList<qsizetype>{};
}

void TestKanaFold::fold()
{
    QFETCH(QString, text);
    QFETCH(QString, folded);
    QFETCH(QList<qsizetype>, joins);
    const FoldedText f = foldForSearch(text);
    QCOMPARE(f.text, folded);
    QCOMPARE(QList<qsizetype>(f.joins.begin(), f.joins.end()), joins);
}

void TestKanaFold::find_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QStringList>("found"); // "start+length" in the original text
    // The third hit is four units long because ｼﾞ takes two. ガンジ and its half-width form begin
    // with a voiced kana and must not match.
    QTest::newRow("kana and width forgiven")
        << u"かんじ カンジ ｶﾝｼﾞ ガンジ ｶﾞﾝｼﾞ"_qs << u"かんじ"_qs
        << QStringList{u"0+3"_qs, u"4+3"_qs, u"8+4"_qs};
    QTest::newRow("half-width needle")
        << u"漢字のカンジ"_qs << u"ｶﾝｼﾞ"_qs << QStringList{u"3+3"_qs};
    // Each join before a hit shifts it by one: the first ぱ behind the space is at 4 in the folded
    // text, and three joins put it at 7 in the original.
    QTest::newRow("positions after joins map back")
        << u"ﾊﾟﾊﾟﾊﾟ ぱぱ"_qs << u"ぱ"_qs
        << QStringList{u"0+2"_qs, u"2+2"_qs, u"4+2"_qs, u"7+1"_qs, u"8+1"_qs};
    // ｶﾞ folds to が as a whole, so a needle か must not match its first half.
    QTest::newRow("voiced is not unvoiced") << u"ｶﾞ が"_qs << u"か"_qs << QStringList{};
    QTest::newRow("width of letters and digits")
        << u"ＡＢＣ123 abc"_qs << u"ABC１２３"_qs << QStringList{u"0+6"_qs};
    QTest::newRow("case is kept") << u"Abc abc"_qs << u"abc"_qs << QStringList{u"4+3"_qs};
    // The search goes on behind a hit, so four characters hold two hits and not three.
    QTest::newRow("no overlap") << u"ああああ"_qs << u"アア"_qs
                                << QStringList{u"0+2"_qs, u"2+2"_qs};
    QTest::newRow("across a line break")
        << u"ab\r\ncd"_qs << u"b\r\nc"_qs << QStringList{u"1+4"_qs};
    // An empty needle has to give no hits at all, not one at each position.
    QTest::newRow("empty needle") << u"abc"_qs << QString() << QStringList{};
}

void TestKanaFold::find()
{
    QFETCH(QString, text);
    QFETCH(QString, needle);
    QFETCH(QStringList, found);
    QStringList got;
    for (const TextMatch& m : FoldedFind(needle).matches(text))
        got << QString::number(m.start) + u'+' + QString::number(m.length);
    QCOMPARE(got, found);
}

namespace {

// A second folding, built on the width conversion instead: each character, or a half-width kana
// with the mark it joins, becomes one full-width character, katakana then hiragana.
QStringList referenceMatches(const QString& text, const QString& needle)
{
    // The folded text and, for each of its characters, the index in the original where it began.
    struct Units
    {
        QString folded;
        QList<qsizetype> starts;
    };
    const auto units = [](const QString& s) {
        Units u;
        for (qsizetype i = 0; i < s.size();) {
            qsizetype len = 1;
            // Two units that widen to a single character are a kana and the mark it joins. Trying
            // the pair first is what keeps ｶﾞ from being split into か and a loose mark.
            if (i + 1 < s.size() && toFullWidth(s.mid(i, 2)).size() == 1)
                len = 2;
            QChar c = toFullWidth(s.mid(i, len)).at(0);
            // Katakana in this range lie 0x60 above their hiragana: ガ, 0x30AC, becomes が, 0x304C.
            // ヷ and the long vowel mark fall outside and stay.
            if (c.unicode() >= 0x30A1 && c.unicode() <= 0x30F6)
                c = QChar(char16_t(c.unicode() - 0x60));
            u.folded += c;
            u.starts << i;
            i += len;
        }
        // One extra start at the end, so that a match reaching the end of the text can still look
        // up where it stops. "ﾊﾟか" gives the starts 0, 2 and 3.
        u.starts << s.size();
        return u;
    };
    const Units t = units(text);
    const QString n = units(needle).folded;
    QStringList found;
    for (qsizetype i = 0; !n.isEmpty() && i + n.size() <= t.folded.size();) {
        if (t.folded.mid(i, n.size()) == n) {
            // The length is the distance between two starts in the original, so joined marks are
            // counted: ぱ in "ﾊﾟか" is 0+2.
            found << QString::number(t.starts[i]) + u'+' +
                         QString::number(t.starts[i + n.size()] - t.starts[i]);
            // Skips the whole hit, the same rule without overlap that find_data() expects.
            i += n.size();
        } else {
            ++i;
        }
    }
    return found;
}

} // namespace

// Random texts of the characters where the two ways of folding could part.
void TestKanaFold::findAgreesWithAReference()
{
    // Marks are picked separately from kana, so they also land behind characters they cannot join,
    // at the start of a text or at the start of a needle.
    const QStringList alphabet{u"か"_qs, u"カ"_qs,   u"ｶ"_qs,  u"ﾞ"_qs,  u"ﾟ"_qs,
                               u"が"_qs, u"ガ"_qs,   u"ﾊ"_qs,  u"ぱ"_qs, u"パ"_qs,
                               u"a"_qs,  u"Ａ"_qs,   u"ー"_qs, u"ｰ"_qs,  u" "_qs,
                               u"　"_qs, u"\r\n"_qs, u"ｳ"_qs,  u"ヴ"_qs};
    QRandomGenerator random(35);
    for (int round = 0; round < 3000; ++round) {
        QString text, needle;
        for (int i = random.bounded(0, 30); i > 0; --i)
            text += alphabet[random.bounded(alphabet.size())];
        // One to three picks, so the needle is never empty and stays short enough to be found
        // often in texts of at most 29 picks.
        for (int i = random.bounded(1, 4); i > 0; --i)
            needle += alphabet[random.bounded(alphabet.size())];
        QStringList got;
        for (const TextMatch& m : FoldedFind(needle).matches(text))
            got << QString::number(m.start) + u'+' + QString::number(m.length);
        const QStringList expected = referenceMatches(text, needle);
        if (got != expected)
            QFAIL(qPrintable(u"text "_qs + text + u" needle "_qs + needle + u": "_qs +
                             got.join(u' ') + u" / "_qs + expected.join(u' ')));
    }
}

void TestKanaFold::readingsPattern_data()
{
    // Migemo's operators are characters of their own, distinct from the brackets and bars a
    // reading may contain. That is how the pattern can tell structure from text.
    const QChar orOp(Migemo::Or), open(Migemo::GroupOpen), close(Migemo::GroupClose),
        classOpen(Migemo::ClassOpen), classClose(Migemo::ClassClose);
    QTest::addColumn<QString>("readings");
    QTest::addColumn<QString>("pattern");
    // Each operator becomes its regular expression counterpart, and the group is a non-capturing
    // one.
    QTest::newRow("operators") << QString(open + u"漢字"_qs + orOp + u"感"_qs + classOpen +
                                          u"じ受"_qs + classClose + close)
                               << u"(?:漢字|感[じ受])"_qs;
    // Both spellings fold to かんじ, and the repeated alternative stays in the pattern, where it does
    // no harm to the matches.
    QTest::newRow("kana folded") << QString(open + u"カンジ"_qs + orOp + u"ｶﾝｼﾞ"_qs + close)
                                 << u"(?:かんじ|かんじ)"_qs;
    // A dictionary's C++ or (.*) is text, never a quantifier or a group.
    QTest::newRow("meta characters are literal")
        << QString(open + u"C++"_qs + orOp + u"(.*)\\"_qs + close)
        << u"(?:C\\+\\+|\\(\\.\\*\\)\\\\)"_qs;
}

void TestKanaFold::readingsPattern()
{
    QFETCH(QString, readings);
    QFETCH(QString, pattern);
    // The leading :: is needed because the test slot has the same name and would hide the function
    // under test.
    QCOMPARE(::readingsPattern(readings), pattern);
}

void TestKanaFold::readingsAreFoundBesideTheNeedle()
{
    // What migemo answers for "kanji", cut short.
    const QString readings = QChar(Migemo::GroupOpen) + u"漢"_qs + QChar(Migemo::ClassOpen) +
                             u"字人"_qs + QChar(Migemo::ClassClose) + QChar(Migemo::Or) +
                             u"カンジ"_qs + QChar(Migemo::Or) + u"kanji"_qs +
                             QChar(Migemo::GroupClose);
    FoldedFind find(u"kanji"_qs);
    QVERIFY(find.addReadings(readings));
    QStringList got;
    // A lone surrogate before them must not hide the rest.
    const QString text =
        QChar(0xD800) + u"漢字、かんじ、ｶﾝｼﾞ、漢人、漢方、ＫＡＮＪＩ、kanji、ｋａｎｊｉ"_qs;
    // Cutting the hits out of the original text also proves the mapping: ｶﾝｼﾞ must come back in
    // half width although the reading was カンジ.
    for (const TextMatch& m : find.matches(text))
        got << text.mid(m.start, m.length);
    // 漢方 is missing because the class allows only 字 or 人 after 漢, and ＫＡＮＪＩ because width is
    // forgiven but case is not.
    QCOMPARE(got, (QStringList{u"漢字"_qs, u"かんじ"_qs, u"ｶﾝｼﾞ"_qs, u"漢人"_qs, u"kanji"_qs,
                               u"ｋａｎｊｉ"_qs}));
}

void TestKanaFold::brokenReadingsAreRefused()
{
    FoldedFind find(u"ab"_qs);
    // An empty class and an unclosed group cannot compile: the plain search stays.
    QVERIFY(!find.addReadings(QString(QChar(Migemo::ClassOpen)) + QChar(Migemo::ClassClose)));
    QVERIFY(!find.addReadings(QString(QChar(Migemo::GroupOpen)) + u"x"_qs));
    // Empty readings are refused as well, so the caller learns that nothing was added.
    QVERIFY(!find.addReadings(QString()));
    // After three refusals the same object must still find its needle, at 2 behind the x and the
    // space.
    const std::vector<TextMatch> m = find.matches(u"x ab"_qs);
    QCOMPARE(m.size(), std::size_t(1));
    QCOMPARE(m[0].start, qsizetype(2));
}

void TestKanaFold::listing()
{
    // Each line ends in a different break, CR LF, CR and LF, and the last has none. The emoji
    // counts as one column, which puts the match behind it at 2:2.
    const QString text = u"一行目カンジ\r\n😀かんじ\rｶﾝｼﾞと\nかんじかんじ"_qs;
    const FoldedFind find(u"かんじ"_qs);
    // One row per match, so a line with two matches is repeated with another column, and each row
    // ends in CR LF whatever break the text used.
    QCOMPARE(findListing(text, find.matches(text)),
             u"1:4\t一行目カンジ\r\n2:2\t😀かんじ\r\n3:1\tｶﾝｼﾞと\r\n4:1\tかんじかんじ\r\n"
             u"4:4\tかんじかんじ\r\n"_qs);
    // A line past LongLine shows only what surrounds each match.
    const QString pad(LongLine, u'x');
    const QString longLine = u"かんじ"_qs + pad + u"カンジ"_qs;
    // The second match follows three kana and the padding, so its column is LongLine + 4. Each row
    // keeps a quarter of LongLine on the side where the padding is.
    QCOMPARE(findListing(longLine, find.matches(longLine)),
             u"1:1\t"_qs + u"かんじ"_qs + pad.left(LongLine / 4) + u"\r\n1:"_qs +
                 QString::number(LongLine + 4) + u"\t"_qs + pad.left(LongLine / 4) +
                 u"カンジ\r\n"_qs);
}

void TestKanaFold::locatorAround_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("pos");
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("around");
    QTest::newRow("middle of a line") << u"x\r\n0123456789abcdefghij\r\ny"_qs << qsizetype(13)
                                      << qsizetype(2) << u"2:11"_qs << u"89abcd"_qs;
    QTest::newRow("clipped at the line's ends")
        << u"ab\ncd"_qs << qsizetype(3) << qsizetype(1) << u"2:1"_qs << u"cd"_qs;
    // Two units before the b would start in the middle of the emoji, so the excerpt reaches one
    // unit further and takes the whole pair.
    QTest::newRow("a surrogate pair is not cut")
        << u"😀abc"_qs << qsizetype(3) << qsizetype(1) << u"1:3"_qs << u"😀abc"_qs;
}

void TestKanaFold::locatorAround()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, pos);
    QFETCH(qsizetype, length);
    QFETCH(QString, place);
    QFETCH(QString, around);
    LineLocator lines(text);
    const LineLocator::Place p = lines.place(pos);
    QCOMPARE(QString::number(p.line) + u':' + QString::number(p.column), place);
    // The last argument is the context on each side, not the total length of the excerpt.
    QCOMPARE(lines.around(pos, length, 2).toString(), around);
}

QTEST_MAIN(TestKanaFold)
#include "tst_kana_fold.moc"
