#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <vector>

// The proofreading rules of check_style>>, in the order they are listed and configured.
enum class StyleRule {
    OddEllipsis,         // … in a run of odd length
    OddDash,             // ― in a run of odd length
    PeriodBeforeBracket, // 。 right before 」』）
    SpaceAfterMark,      // ！ or ？ followed by text without a full-width space
    Indent,              // a paragraph without the indent most paragraphs have
    LongVowel,           // サーバ and サーバー both in the document
    KanjiKana,           // 下さい and ください both in the document (a built-in list)
    UserPairs,           // both forms of a pair of hyoki.txt in the document
    HalfWidthKana,       // ｶﾀｶﾅ anywhere
    MixedDigits,         // 1 and １ in one document
    UnknownNotation,     // a ［＃…］ note the manuscript sheets leave out unread
};
inline constexpr int StyleRuleCount = 11;

// Which rules run; all do unless switched off.
struct StyleRules
{
    std::array<bool, StyleRuleCount> on;
    StyleRules() { on.fill(true); }
    bool operator[](StyleRule r) const { return on[std::size_t(r)]; }
};

// Two spellings of one word; finding both in a document is a finding.
struct VariantPair
{
    QString first;
    QString second;
};

struct StyleFinding
{
    qsizetype start = 0; // position in the text
    qsizetype length = 0;
    StyleRule rule = StyleRule::OddEllipsis;
    QString variants; // for the spelling rules: "サーバ／サーバー"
};

// Every finding of the rules switched on, in text order. Linear in the text (the pairs' words
// are looked up through their first character).
std::vector<StyleFinding> checkStyle(QStringView text, const StyleRules& rules,
                                     const std::vector<VariantPair>& userPairs);

// The key of a rule in the [Style] section of korvan.ini, and its caption in the list.
QString styleRuleKey(StyleRule rule);
QString styleRuleCaption(StyleRule rule);

// The kanji and kana spellings checked by StyleRule::KanjiKana.
const std::vector<VariantPair>& builtInVariantPairs();

// One finding a line: "line:column", the rule (with its variants), the text around it. Past
// ListedFindings findings only the first are listed, under a line that says how many.
QString styleListing(QStringView text, const std::vector<StyleFinding>& findings);
// How long the finding a line of that listing names is, found again at offset in line (the
// document's line at the listed place): 0 when the rule's text is not there now, and for a
// missing indent.
qsizetype styleFindingLength(QStringView listingLine, QStringView line, qsizetype offset);
// The command editor's answer.
QString styleSummary(qsizetype findings);
