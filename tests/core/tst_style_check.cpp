#include "core/StyleCheck.h"
#include "core/StyleSettings.h"
#include "platform/IniFile.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTest>

// The style check's rules, each on texts whose findings were worked out by hand, and the
// settings and list file that shape it.
class TestStyleCheck : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs a slot with the slot of the same name ending in _data and runs it once for
    // each row made there.
    void rules_data();
    void rules();
    void eachRuleSwitchesOff();
    void listing();
    void settings_data();
    void settings();
    void variantPairs();
    void unrelatedEditsChangeNoFinding();
};

namespace {

// "line:column key[ variants]" a finding, lines and columns counted here, not by the code.
QStringList describe(const QString& text, const std::vector<StyleFinding>& findings)
{
    QStringList out;
    for (const StyleFinding& f : findings) {
        qsizetype line = 1, column = 1;
        for (qsizetype i = 0; i < f.start; ++i) {
            if (text[i] == u'\n') {
                ++line;
                column = 1;
            } else if (text[i] != u'\r') {
                ++column;
            }
        }
        QString d = QString::number(line) + u':' + QString::number(column) + u' ' +
                    styleRuleKey(f.rule) + u' ' + text.mid(f.start, f.length);
        if (!f.variants.isEmpty())
            d += u' ' + f.variants;
        // An Indent finding shows no text, which leaves a blank after the key. Trimming turns "3:1
        // Indent " into "3:1 Indent", the form the tables use.
        out << d.trimmed();
    }
    return out;
}

// A default StyleRules has the rules switched on, so the array is cleared first and the one wanted
// is set by its enum value.
StyleRules only(StyleRule rule)
{
    StyleRules r;
    r.on.fill(false);
    r.on[std::size_t(rule)] = true;
    return r;
}

} // namespace

void TestStyleCheck::rules_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    // Runs are judged by their length: two … or two ― pass, one … at column 6 and three ― at
    // column 9 do not. The odd run is reported whole, as one finding.
    QTest::newRow("pairs of … and ― are fine, odd runs are not")
        << u"「……」「…」「―――」――。"_qs
        << QStringList{u"1:6 OddEllipsis …"_qs, u"1:9 OddDash ―――"_qs};
    QTest::newRow("。 before a closing bracket")
        << u"「はい。」『そう。』（注。）「いいえ」。"_qs
        << QStringList{u"1:4 PeriodBeforeBracket 。"_qs, u"1:9 PeriodBeforeBracket 。"_qs,
                       u"1:13 PeriodBeforeBracket 。"_qs};
    // Four marks need no space: ！ before 」, ！ before another mark, ！ at a line's end and ！ at the
    // text's end. ！？ has its space, so just the ？ before 嘘, at column 14, is left.
    QTest::newRow("space after ！ and ？") << u"「まさか！」えっ！？　本当？嘘！\r\n待て！"_qs
                                           << QStringList{u"1:14 SpaceAfterMark ？"_qs};
    QTest::newRow("half-width space is no full-width space")
        << u"本当！ そう"_qs << QStringList{u"1:3 SpaceAfterMark ！"_qs};
    // Three paragraphs begin with a full-width space and one does not, so that one is reported.
    // The line opening with 「, the empty line and the line holding just a space are left out of
    // it.
    QTest::newRow("indent most paragraphs have")
        << u"　一段落。\r\n　二段落。\r\n三段落。\r\n「台詞」\r\n\r\n　\r\n　四段落。"_qs
        << QStringList{u"3:1 Indent"_qs};
    QTest::newRow("notation lines, headings and indented blocks are no paragraphs")
        << u"［＃改ページ］\r\n［＃３字下げ］第一章［＃「第一章」は中見出し］\r\n"
           u"序［＃「序」は小見出し］\r\n　一段落。\r\n　二段落。\r\n"
           u"［＃ここから２字下げ］\r\n引用の一。\r\n引用の二。\r\n［＃ここで字下げ終わり］\r\n"
           u"［＃ここから大見出し］\r\n第二部\r\n［＃ここで大見出し終わり］\r\n"
           u"三段落。\r\n　四段落。"_qs
        << QStringList{u"2:11 UnknownNotation ［＃「第一章」は中見出し］"_qs,
                       u"3:2 UnknownNotation ［＃「序」は小見出し］"_qs,
                       u"10:1 UnknownNotation ［＃ここから大見出し］"_qs,
                       u"12:1 UnknownNotation ［＃ここで大見出し終わり］"_qs, u"13:1 Indent"_qs};
    QTest::newRow("a page break among indented paragraphs")
        << u"　一。\r\n　二。\r\n［＃改ページ］\r\n　三。"_qs << QStringList{};
    // Two paragraphs without a space outweigh one with it. The rule never asks for the space to be
    // removed, so the odd one out is not reported either.
    QTest::newRow("no indent is the usual: nothing")
        << u"一段落。\r\n二段落。\r\n　三段落。"_qs << QStringList{};
    // サーバー stands twice and サーバ once, so サーバ is reported. ユーザ and ユーザー stand once each, and a tie
    // goes against the form that came later. The variants name the usual form first and the
    // reported one second.
    QTest::newRow("long vowel: the rarer form")
        << u"サーバーとサーバー、サーバで。ユーザとユーザー"_qs
        << QStringList{u"1:11 LongVowel サーバ サーバー／サーバ"_qs,
                       u"1:20 LongVowel ユーザー ユーザ／ユーザー"_qs};
    QTest::newRow("long vowel: a longer word is another word")
        << u"サーバ。サーバーラック。スーパーマン"_qs << QStringList{};
    // ください outnumbers 下さい two to one. 全て has no すべて beside it in the text, and a form without its
    // counterpart is no finding.
    QTest::newRow("kanji and kana") << u"見て下さい。聞いてください。来てください。全て"_qs
                                    << QStringList{u"1:3 KanjiKana 下さい ください／下さい"_qs};
    // Voicing marks and the half-width full stop belong to the run, so ｶﾞｷﾞ｡ is one finding five
    // characters long.
    QTest::newRow("half-width kana, each run once")
        << u"ｶﾀｶﾅとｶﾞｷﾞ｡"_qs
        << QStringList{u"1:1 HalfWidthKana ｶﾀｶﾅ"_qs, u"1:6 HalfWidthKana ｶﾞｷﾞ｡"_qs};
    QTest::newRow("mixed digits: the rarer kind")
        << u"1月2日、３月、10年"_qs << QStringList{u"1:6 MixedDigits ３"_qs};
    QTest::newRow("mixed digits tie: the kind that came second")
        << u"１２と34"_qs << QStringList{u"1:4 MixedDigits 34"_qs};
    QTest::newRow("one kind of digits") << u"１２と３４"_qs << QStringList{};
    QTest::newRow("notation the sheets do not read")
        << u"第一章［＃「第一章」は大見出し］\r\n重要［＃「重要」に傍点］［＃改丁］※［＃「口＋世」、110-7］"
           u"［＃左に傍線］あ［＃左に傍線終わり］［＃注］［＃閉じない\r\n［＃］"_qs
        << QStringList{u"1:4 UnknownNotation ［＃「第一章」は大見出し］"_qs,
                       u"2:19 UnknownNotation ［＃「口＋世」、110-7］"_qs,
                       u"2:51 UnknownNotation ［＃注］"_qs, u"3:1 UnknownNotation ［＃］"_qs};
    QTest::newRow("clean prose")
        << u"　吾輩は猫である。名前はまだ無い。\r\n「どこで生れたか……とんと見当がつかぬ」"_qs
        << QStringList{};
}

void TestStyleCheck::rules()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    // No variant pairs are passed, so the rule that needs them, StyleRule::UserPairs, stays silent
    // in this table.
    QCOMPARE(describe(text, checkStyle(text, StyleRules(), {})), expected);
}

void TestStyleCheck::eachRuleSwitchesOff()
{
    // The text has to make each rule fire at least once, the pair rule included: 甲 stands once and
    // 乙 twice, so 甲 is reported. A new rule needs a piece of text added here.
    const QString text = u"　段落。\r\n　段落。\r\n　段落。\r\n段落…。「はい。」本当！嘘―？\r\n"
                         u"ｶﾅ、サーバとサーバー、全て、すべて、すべて、1と１１、甲と乙、乙［＃注］"_qs;
    const std::vector<VariantPair> pairs{{u"甲"_qs, u"乙"_qs}};
    const std::vector<StyleFinding> all = checkStyle(text, StyleRules(), pairs);
    for (int r = 0; r < StyleRuleCount; ++r) {
        const StyleRule rule = StyleRule(r);
        StyleRules without;
        without.on[std::size_t(r)] = false;
        std::vector<StyleFinding> expected;
        for (const StyleFinding& f : all)
            if (f.rule != rule)
                expected.push_back(f);
        // A rule without a finding in the text would pass both comparisons below while proving
        // nothing.
        QVERIFY2(expected.size() < all.size(), qPrintable(styleRuleKey(rule))); // it fired
        QCOMPARE(describe(text, checkStyle(text, without, pairs)), describe(text, expected));
        // Alone, a rule finds what it found among the others.
        std::vector<StyleFinding> alone;
        for (const StyleFinding& f : all)
            if (f.rule == rule)
                alone.push_back(f);
        QCOMPARE(describe(text, checkStyle(text, only(rule), pairs)), describe(text, alone));
    }
}

void TestStyleCheck::listing()
{
    const QString text =
        u"　一。\r\n　二。\r\n　三。\r\n短い行です。ここから長い文が続いていきます…と\r\nｱ"_qs;
    // Each line holds the place, the message and an excerpt, parted by tabs. The excerpt reaches
    // ten characters to either side but stays within the line: at 4:22 ten come before the … and
    // just と after it. Two findings at one place give two lines.
    QCOMPARE(styleListing(text, checkStyle(text, StyleRules(), {})),
             u"4:1\t字下げがない\t短い行です。ここから\r\n"
             u"4:22\t「…」が奇数個\tい文が続いていきます…と\r\n"
             u"5:1\t字下げがない\tｱ\r\n"
             u"5:1\t半角カナ\tｱ\r\n"_qs);
    QCOMPARE(styleSummary(0), u"文体の指摘はありません。"_qs);
    QCOMPARE(styleSummary(3), u"文体の指摘が 3 件あります。"_qs);
}

void TestStyleCheck::settings_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QStringList>("off");
    QTest::newRow("no section") << QByteArray("[Application]\r\nTop=1\r\n") << QStringList{};
    // Section and key names match in any case, and blanks round the = do not count. 0, False, off
    // and no switch a rule off; 1, yes and an unknown word such as maybe leave it on.
    QTest::newRow("words and numbers")
        << QByteArray("[style]\r\nOddEllipsis=0\r\nindent = False\r\nHyokiList=off\r\n"
                      "MixedDigits=no\r\nLongVowel=1\r\nKanjiKana=yes\r\nOddDash=maybe\r\n")
        << QStringList{u"OddEllipsis"_qs, u"Indent"_qs, u"HyokiList"_qs, u"MixedDigits"_qs};
    QTest::newRow("another section's key")
        << QByteArray("[Application]\r\nIndent=0\r\n") << QStringList{};
}

void TestStyleCheck::settings()
{
    QFETCH(QByteArray, ini);
    QFETCH(QStringList, off);
    const StyleRules rules = styleRulesFrom(IniFile::fromBytes(ini));
    QStringList got;
    // Keys are gathered in the order of the enum, so a row's list must follow that order whatever
    // the order in the INI text.
    for (int r = 0; r < StyleRuleCount; ++r)
        if (!rules.on[std::size_t(r)])
            got << styleRuleKey(StyleRule(r));
    QCOMPARE(got, off);
}

void TestStyleCheck::variantPairs()
{
    // A tab, ／, a comma, or a slash with blanks round it parts the two forms. Comments, empty
    // lines, a line of three words, two equal forms and a single word give no pair, which leaves
    // four.
    const std::vector<VariantPair> pairs = parseVariantPairs(
        u"; comment\r\nサーバ\tサーバー\r\n\r\n子供／子ども\r\n# more\r\n"
        u"出来る, できる\r\n三つ の 語\r\n同じ　同じ\r\n一つだけ\r\n  猫 / ねこ  \n"_qs);
    QStringList got;
    for (const VariantPair& p : pairs)
        got << p.first + u'|' + p.second;
    QCOMPARE(got, (QStringList{u"サーバ|サーバー"_qs, u"子供|子ども"_qs, u"出来る|できる"_qs,
                               u"猫|ねこ"_qs}));
    // How often a form stands decides, not its side in the pair: 子供 comes twice and 子ども once, so
    // 子ども is reported. 猫 and ねこ tie, and the later one is reported. The rule's key is HyokiList,
    // though the enum calls it UserPairs.
    const QString text = u"子ども、子供、子供。猫とねこ"_qs;
    QCOMPARE(
        describe(text, checkStyle(text, only(StyleRule::UserPairs), pairs)),
        (QStringList{u"1:1 HyokiList 子ども 子供／子ども"_qs, u"1:13 HyokiList ねこ 猫／ねこ"_qs}));
}

// A text's findings are what they are wherever the text stands: plain characters put in or
// taken out between plain characters change none of them but their places. The texts have such
// places between all their marks and on every line, and every round edits some of them.
void TestStyleCheck::unrelatedEditsChangeNoFinding()
{
    // These eight kanji play no part in a rule, so adding or dropping one must not matter.
    const QString plain = u"山川花雨本書海空"_qs;
    const auto isPlain = [&](QChar c) { return plain.contains(c); };
    // Where an edit between plain characters can go: an insertion before i, a removal at i.
    const auto places = [&](const QString& text, bool removal) {
        // The neighbours of a mark have to stay as they are. A run of two, such as 山川, has one
        // place for an insertion and none for a removal; a run of three has one for a removal.
        QList<qsizetype> at;
        for (qsizetype i = 1; i + (removal ? 1 : 0) < text.size(); ++i)
            if (isPlain(text[i - 1]) && isPlain(text[i]) && (!removal || isPlain(text[i + 1])))
                at << i;
        return at;
    };
    const QStringList bases{
        u"　山川本書。海空\r\n　花雨……山川「海空。」本書！川山海\r\n山海―花空雨？書本\r\n"
        u"「雨山」川花"_qs,
        u"山川ｶﾅ海空サーバ本書サーバー花雨サーバー山川\r\n海空１山川2本書3雨花\r\n"
        u"全て山川すべて海空雨すべて花雨"_qs,
    };
    // A fixed seed gives the same edits on each run, so a failure can be repeated.
    QRandomGenerator random(35);
    for (const QString& base : bases) {
        // Places shift with the edits, so they are left out; key, found text, variants and order
        // are kept.
        const auto essence = [](const QString& text) {
            QStringList out;
            for (const StyleFinding& f : checkStyle(text, StyleRules(), {}))
                out << styleRuleKey(f.rule) + u' ' + text.mid(f.start, f.length) + u' ' +
                           f.variants;
            return out;
        };
        const QStringList expected = essence(base);
        // With few or no findings in a base, the rounds could not show that findings survive.
        QVERIFY(expected.size() >= 4);
        // The runs of plain characters in the base, each a place the rounds must reach.
        QList<int> runOf(base.size(), -1);
        int runs = 0;
        for (qsizetype i = 0; i < base.size(); ++i)
            if (isPlain(base[i]))
                runOf[i] = i > 0 && isPlain(base[i - 1]) ? runOf[i - 1] : runs++;
        QSet<int> reached;
        for (int round = 0; round < 300; ++round) {
            QString text = base;
            // Insertions, then fewer removals: the round always leaves another text, and each
            // insertion makes a place for a removal.
            int inserts = 1 + random.bounded(5);
            // Removals number from 0 to one below the insertions, so three insertions go with at
            // most two removals.
            int removals = random.bounded(inserts);
            for (bool first = true; inserts + removals > 0; first = false) {
                const bool removal = inserts == 0;
                // Places are looked up again for each edit, since the one before has moved them.
                const QList<qsizetype> at = places(text, removal);
                QVERIFY2(!at.isEmpty(), qPrintable(text));
                const qsizetype i = at[random.bounded(at.size())];
                // Offsets match runOf just while the text still equals the base, so no later edit
                // can be recorded. An insertion before i counts for the run that i - 1 belongs to.
                if (first)
                    reached << runOf[removal ? i : i - 1];
                if (removal) {
                    text.remove(i, 1);
                    --removals;
                } else {
                    text.insert(i, plain[random.bounded(plain.size())]);
                    --inserts;
                }
            }
            QVERIFY2(text != base, qPrintable(u"round %1 left the text as it was"_qs.arg(round)));
            const QStringList got = essence(text);
            if (got != expected)
                QFAIL(qPrintable(u"changed: "_qs + text + u"\n"_qs + got.join(u"\n"_qs)));
        }
        // The first edits of the rounds reached every run of plain characters.
        QCOMPARE(reached.size(), qsizetype(runs));
    }
}

QTEST_MAIN(TestStyleCheck)
#include "tst_style_check.moc"
