#include "core/StyleCheck.h"

#include "core/LineLocator.h"
#include "core/ListingText.h"
#include "core/SpellingVariants.h"
#include "text/AozoraText.h"

#include <algorithm>

namespace {

bool isBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

bool isClosingBracket(QChar c)
{
    return QStringView(u"」』）〕］｝〉》】〙〗”’)").contains(c);
}

bool isMark(QChar c)
{
    return c == u'！' || c == u'？';
}

bool isFullDigit(QChar c)
{
    return c.unicode() >= u'０' && c.unicode() <= u'９';
}

bool isHalfDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool isHalfKana(QChar c)
{
    return c.unicode() >= 0xFF61 && c.unicode() <= 0xFF9F;
}

// The length of the run of characters that pass, from i on.
template <typename P> qsizetype runFrom(QStringView text, qsizetype i, P pass)
{
    // The result is 0 when text[i] itself does not pass or i is at the end; styleFindingLength
    // relies on this to say that nothing matches at an offset any more.
    qsizetype j = i;
    while (j < text.size() && pass(text[j]))
        ++j;
    return j - i;
}

struct Paragraphs
{
    // Lines that open with U+3000 and hold some text after it; weighed against unindented once the
    // pass is over.
    qsizetype indented = 0;
    std::vector<qsizetype> unindented; // starts of lines that are neither indented nor dialogue
    bool notationBlock = false; // inside ［＃ここから…字下げ］ or ［＃ここから…見出し］

    void line(QStringView text, qsizetype start)
    {
        qsizetype end = start;
        while (end < text.size() && !isBreak(text[end]))
            ++end;
        const QStringView line = text.sliced(start, end - start);
        // Taken before readNotes can clear the flag, so a line that holds the closing ここで note
        // still counts as part of the block.
        const bool inBlock = notationBlock;
        // readNotes stands first in the condition so that it runs inside a block too; with the
        // order reversed the closing note would never be read and the block would last to the end
        // of the text.
        if (readNotes(line) || inBlock)
            return;
        qsizetype i = 0;
        while (i < line.size() && (line[i] == u' ' || line[i] == u'\t' || line[i] == u'\u3000'))
            ++i;
        if (i >= line.size())
            return; // empty or blank: no paragraph
        // Only U+3000 passes as an indent. A line that opens with a tab or a half-width space and
        // then has text goes to unindented.
        const QChar first = line[0];
        if (first == u'\u3000')
            ++indented;
        else if (first != u'「' && first != u'『')
            unindented.push_back(start);
    }

    // Aozora notation sets headings and indents itself: a line that opens with a note
    // (［＃改ページ］, ［＃３字下げ］), one that a note makes a heading, and the lines of an
    // indented or heading block are no paragraphs to indent. True for such a line.
    bool readNotes(QStringView line)
    {
        bool notation = line.startsWith(u"［＃");
        for (qsizetype at = line.indexOf(u"［＃"); at >= 0; at = line.indexOf(u"［＃", at + 2)) {
            const qsizetype close = line.indexOf(u'］', at + 2);
            // An unclosed ［＃ ends the search, since no later note in the line can have a ］ either.
            if (close < 0)
                break;
            const QStringView note = line.sliced(at + 2, close - at - 2);
            const bool indentOrHeading = note.contains(u"字下げ") || note.contains(u"見出し");
            // Both conditions are needed: ［＃ここから太字］ opens a block that has no bearing on indents
            // and leaves the flag alone.
            if (note.startsWith(u"ここから") && indentOrHeading)
                notationBlock = true;
            else if (note.startsWith(u"ここで"))
                notationBlock = false;
            if (note.contains(u"見出し"))
                notation = true;
        }
        return notation;
    }
};

} // namespace

std::vector<StyleFinding> checkStyle(QStringView text, const StyleRules& rules,
                                     const std::vector<VariantPair>& userPairs)
{
    std::vector<StyleFinding> out;
    std::vector<KatakanaRun> katakana;
    std::vector<qsizetype> halfDigits, fullDigits; // run starts; the length is found again
    Paragraphs paragraphs;
    const qsizetype n = text.size();
    // The rule's switch is tested here, so the scan itself runs the same way whichever rules are
    // on.
    const auto add = [&](StyleRule rule, qsizetype start, qsizetype length) {
        if (rules[rule])
            out.push_back({start, length, rule, {}});
    };
    bool lineStart = true;
    qsizetype noteClose = -1; // the next ］ (or line end) looked for so far, read once
    // Each step moves on by run, so a run is judged once, from its first character. A note moves
    // the scan by one character only, so digits and kana inside it are counted like those around
    // it.
    for (qsizetype i = 0; i < n;) {
        const QChar c = text[i];
        if (lineStart) {
            paragraphs.line(text, i);
            lineStart = false;
        }
        qsizetype run = 1;
        if (isBreak(c)) {
            // In CR LF the CR leaves lineStart false and the LF sets it, so the following line is
            // handed to paragraphs once, from its first real character.
            lineStart = !(c == u'\r' && i + 1 < n && text[i + 1] == u'\n');
        } else if (c == u'…' || c == u'―') {
            run = runFrom(text, i, [c](QChar d) { return d == c; });
            // A run of two or four passes; ……… gives a single finding of length 3, not one for
            // each character.
            if (run % 2)
                add(c == u'…' ? StyleRule::OddEllipsis : StyleRule::OddDash, i, run);
        } else if (c == u'。') {
            if (i + 1 < n && (text[i + 1] == u'」' || text[i + 1] == u'』' || text[i + 1] == u'）'))
                add(StyleRule::PeriodBeforeBracket, i, 1);
        } else if (isMark(c)) {
            // Marks are taken together, so in ！？ only the character after the ？ matters. The end
            // of the text, a line break, U+3000 or a closing bracket there is accepted; a
            // half-width space is not.
            run = runFrom(text, i, isMark);
            const qsizetype next = i + run;
            if (next < n && !isBreak(text[next]) && text[next] != u'\u3000' &&
                !isClosingBracket(text[next]))
                add(StyleRule::SpaceAfterMark, i, run);
        } else if (isHalfKana(c)) {
            run = runFrom(text, i, isHalfKana);
            add(StyleRule::HalfWidthKana, i, run);
        } else if (isHalfDigit(c)) {
            run = runFrom(text, i, isHalfDigit);
            halfDigits.push_back(i);
        } else if (isFullDigit(c)) {
            run = runFrom(text, i, isFullDigit);
            fullDigits.push_back(i);
        } else if (c == u'［' && i + 1 < n && text[i + 1] == u'＃') {
            // A note the sheets read is not listed; one they leave out unread is.
            if (noteClose <= i) {
                // A ［＃ that lies before noteClose shares the stop already found. A line with many
                // ［＃ and no ］ is thus read once, not once for each of them, which keeps the pass
                // linear.
                noteClose = i + 2;
                while (noteClose < n && text[noteClose] != u'］' && !isBreak(text[noteClose]))
                    ++noteClose;
            }
            // The search may have stopped at a line break or the end of the text, and such an
            // unclosed note is no finding. For ［＃ab］ at 0, noteClose is 4: the note's text is the
            // 2 characters from 2 on, and the finding is 5 long.
            if (noteClose < n && text[noteClose] == u'］' &&
                !isKnownNote(text.sliced(i + 2, noteClose - i - 2)))
                add(StyleRule::UnknownNotation, i, noteClose + 1 - i);
        } else if (isKatakanaLetter(c)) {
            run = runFrom(text, i, isKatakanaLetter);
            katakana.push_back({i, run});
        }
        i += run;
    }

    // Indented lines must be a strict majority: 5 against 5 reports nothing. The findings have
    // length 0, as they mark a place where something is absent.
    if (rules[StyleRule::Indent] && paragraphs.indented > qsizetype(paragraphs.unindented.size()))
        for (qsizetype start : paragraphs.unindented)
            add(StyleRule::Indent, start, 0);
    // Runs are weighed, not single digits: 2024 counts once, so beside １ and ２ standing apart it
    // is the odd one, 1 run against 2.
    if (rules[StyleRule::MixedDigits] && !halfDigits.empty() && !fullDigits.empty()) {
        // The kind used less is the odd one; on a tie, the kind that came second.
        const bool fullIsOdd =
            fullDigits.size() < halfDigits.size() ||
            (fullDigits.size() == halfDigits.size() && fullDigits.front() > halfDigits.front());
        for (qsizetype start : fullIsOdd ? fullDigits : halfDigits)
            add(StyleRule::MixedDigits, start,
                runFrom(text, start, fullIsOdd ? isFullDigit : isHalfDigit));
    }
    // The searches below append behind the findings of the scan, so out is not in text order until
    // the sort.
    if (rules[StyleRule::LongVowel])
        findLongVowelVariants(text, katakana, out);
    if (rules[StyleRule::KanjiKana])
        findPairVariants(text, builtInVariantPairs(), StyleRule::KanjiKana, out);
    if (rules[StyleRule::UserPairs])
        findPairVariants(text, userPairs, StyleRule::UserPairs, out);
    // Findings at the same start follow the order of StyleRule; the stable sort keeps those equal
    // in both as they were found.
    std::stable_sort(out.begin(), out.end(), [](const StyleFinding& a, const StyleFinding& b) {
        return a.start != b.start ? a.start < b.start : a.rule < b.rule;
    });
    return out;
}

QString styleRuleKey(StyleRule rule)
{
    // Indexed by the enum's value, so the order must follow StyleRule. styleRulesFrom looks these
    // keys up in the user's file: a renamed key would leave an existing setting without effect.
    // UserPairs goes by HyokiList.
    static const char* const keys[StyleRuleCount] = {
        "OddEllipsis", "OddDash",   "PeriodBeforeBracket", "SpaceAfterMark", "Indent",
        "LongVowel",   "KanjiKana", "HyokiList",           "HalfWidthKana",  "MixedDigits",
        "UnknownNotation"};
    return QLatin1String(keys[int(rule)]);
}

// styleFindingLength compares these texts with a printed line to find the rule again, so they must
// stay distinct and free of tabs.
QString styleRuleCaption(StyleRule rule)
{
    switch (rule) {
    case StyleRule::OddEllipsis:
        return QStringLiteral("「…」が奇数個");
    case StyleRule::OddDash:
        return QStringLiteral("「―」が奇数個");
    case StyleRule::PeriodBeforeBracket:
        return QStringLiteral("閉じかっこの前の「。」");
    case StyleRule::SpaceAfterMark:
        return QStringLiteral("「！」「？」の後に全角空白がない");
    case StyleRule::Indent:
        return QStringLiteral("字下げがない");
    case StyleRule::LongVowel:
        return QStringLiteral("表記ゆれ（長音）");
    case StyleRule::KanjiKana:
        return QStringLiteral("表記ゆれ（漢字とかな）");
    case StyleRule::UserPairs:
        return QStringLiteral("表記ゆれ（hyoki.txt）");
    case StyleRule::HalfWidthKana:
        return QStringLiteral("半角カナ");
    case StyleRule::MixedDigits:
        return QStringLiteral("全角と半角の数字が混在");
    case StyleRule::UnknownNotation:
        return QStringLiteral("原稿用紙で読まない注記");
    }
    return {};
}

QString styleListing(QStringView text, const std::vector<StyleFinding>& findings)
{
    QString out = cutListingNote(qsizetype(findings.size()), u"件");
    LineLocator lines(text);
    const qsizetype listed = listedOf(qsizetype(findings.size()));
    for (qsizetype i = 0; i < listed; ++i) {
        const StyleFinding& f = findings[size_t(i)];
        const LineLocator::Place p = lines.place(f.start);
        out += QString::number(p.line) + u':' + QString::number(p.column) + u'\t' +
               styleRuleCaption(f.rule);
        // The space is what styleFindingLength splits at, giving a row such as 3:5, tab, 表記ゆれ（長音）
        // サーバ／サーバー, tab, context.
        if (!f.variants.isEmpty())
            out += u' ' + f.variants;
        out += u'\t';
        out += lines.around(f.start, f.length, 10);
        out += QLatin1String("\r\n");
    }
    return out;
}

// The listing does not carry a length, so it is measured anew in the line as it is now, after the
// caption has told which rule applies.
qsizetype styleFindingLength(QStringView listingLine, QStringView line, qsizetype offset)
{
    // "line:column", a tab, the caption with its variants after a space, a tab, the context.
    const qsizetype tab = listingLine.indexOf(u'\t');
    if (tab < 0)
        return 0;
    const qsizetype tab2 = listingLine.indexOf(u'\t', tab + 1);
    const QStringView named =
        listingLine.sliced(tab + 1, (tab2 < 0 ? listingLine.size() : tab2) - tab - 1);
    int r = 0;
    QStringView variants;
    for (; r < StyleRuleCount; ++r) {
        const QString caption = styleRuleCaption(StyleRule(r));
        if (named == caption)
            break;
        if (named.startsWith(caption + u' ')) {
            variants = named.sliced(caption.size() + 1);
            break;
        }
    }
    // r reaches StyleRuleCount when no caption matched. The offset is checked here because
    // line[offset] is read next, and the line may have become shorter since the listing.
    if (r == StyleRuleCount || offset < 0 || offset >= line.size())
        return 0;
    const QChar c = line[offset];
    switch (StyleRule(r)) {
    case StyleRule::OddEllipsis:
    case StyleRule::OddDash:
        return runFrom(line, offset, [c](QChar d) { return d == c; });
    case StyleRule::PeriodBeforeBracket:
        return c == u'。' ? 1 : 0;
    case StyleRule::SpaceAfterMark:
        return runFrom(line, offset, isMark);
    case StyleRule::Indent:
        return 0;
    case StyleRule::HalfWidthKana:
        return runFrom(line, offset, isHalfKana);
    case StyleRule::MixedDigits:
        // The listed run may be of either width, so the character standing there chooses the test;
        // one that is no digit gives 0.
        return runFrom(line, offset, isFullDigit(c) ? isFullDigit : isHalfDigit);
    case StyleRule::LongVowel:
    case StyleRule::KanjiKana:
    case StyleRule::UserPairs: {
        // The spelling that stands there; of サーバ and サーバー, the longer where both do.
        qsizetype longest = 0;
        // With サーバーが at the offset both サーバ and サーバー match and 4 is returned; with サーバが only the
        // first does, giving 3. Without variants the single empty token never exceeds 0.
        for (const QStringView v : variants.tokenize(u'／'))
            if (v.size() > longest && line.sliced(offset).startsWith(v))
                longest = v.size();
        return longest;
    }
    }
    return 0;
}

QString styleSummary(qsizetype findings)
{
    if (findings == 0)
        return QStringLiteral("文体の指摘はありません。");
    return QStringLiteral("文体の指摘が %1 件あります。").arg(findings);
}

// Built on the first call and kept for the life of the program, so the reference stays valid.
// Entries such as 呟い stop before the ending so that 呟いた and 呟いて both contain them. The form with
// more kanji stands first, so on a tie the kana form is reported.
const std::vector<VariantPair>& builtInVariantPairs()
{
    // Words a writer spells both ways and that rarely stand inside another word.
    static const std::vector<VariantPair> pairs{
        {u"下さい"_qs, u"ください"_qs},
        {u"出来る"_qs, u"できる"_qs},
        {u"全て"_qs, u"すべて"_qs},
        {u"既に"_qs, u"すでに"_qs},
        {u"殆ど"_qs, u"ほとんど"_qs},
        {u"様々"_qs, u"さまざま"_qs},
        {u"沢山"_qs, u"たくさん"_qs},
        {u"予め"_qs, u"あらかじめ"_qs},
        {u"敢えて"_qs, u"あえて"_qs},
        {u"綺麗"_qs, u"きれい"_qs},
        {u"素晴らしい"_qs, u"すばらしい"_qs},
        {u"僅か"_qs, u"わずか"_qs},
        {u"勿論"_qs, u"もちろん"_qs},
        {u"一緒"_qs, u"いっしょ"_qs},
        {u"曖昧"_qs, u"あいまい"_qs},
        {u"煙草"_qs, u"たばこ"_qs},
        {u"躊躇い"_qs, u"ためらい"_qs},
        {u"呟い"_qs, u"つぶやい"_qs},
        {u"頷い"_qs, u"うなずい"_qs},
        {u"囁い"_qs, u"ささやい"_qs},
        {u"微笑ん"_qs, u"ほほえん"_qs},
        {u"美味しい"_qs, u"おいしい"_qs},
        {u"可愛い"_qs, u"かわいい"_qs},
        {u"面白い"_qs, u"おもしろい"_qs},
        {u"更に"_qs, u"さらに"_qs},
        {u"流石"_qs, u"さすが"_qs},
        {u"相変わらず"_qs, u"あいかわらず"_qs},
        {u"滅多に"_qs, u"めったに"_qs},
        {u"嬉しい"_qs, u"うれしい"_qs},
        {u"寂しい"_qs, u"さびしい"_qs},
        {u"眩しい"_qs, u"まぶしい"_qs},
        {u"煩い"_qs, u"うるさい"_qs},
        {u"誤魔化"_qs, u"ごまか"_qs},
        {u"溜め息"_qs, u"ため息"_qs},
        {u"何故"_qs, u"なぜ"_qs},
    };
    return pairs;
}
