/*
 * Finds words spelled in more than one way in a text and reports the places that differ from the
 * usual spelling, each finding naming the usual one first. findLongVowelVariants() groups the
 * katakana runs it is given by their stem without final bars, while findPairVariants() searches
 * the text for given word pairs. Both count first and report afterwards, as the usual form is
 * known only once the whole text has been seen.
 */
#include "core/SpellingVariants.h"

#include <QHash>
#include <bitset>
#include <memory>

namespace {

QString variantsText(QStringView a, QStringView b)
{
    return a.toString() + u'／' + b.toString();
}

} // namespace

// ァ to ヺ and the long vowel bar; the middle dot between them, 0x30FB, is left out and so separates
// words.
bool isKatakanaLetter(QChar c)
{
    return (c.unicode() >= 0x30A1 && c.unicode() <= 0x30FA) || c.unicode() == 0x30FC;
}

void findLongVowelVariants(QStringView text, const std::vector<KatakanaRun>& runs,
                           std::vector<StyleFinding>& out)
{
    struct Form
    {
        QStringView text;
        qsizetype count = 0;
        int group = -1;
    };
    std::vector<Form> forms;
    QHash<QStringView, int> formOf;
    QHash<QStringView, int> groupOf;      // word without its final ー → group
    std::vector<std::vector<int>> groups; // forms of each group, in order of first use
    std::vector<int> runForm;
    runForm.reserve(runs.size());
    for (const KatakanaRun& r : runs) {
        const QStringView word = text.sliced(r.start, r.length);
        auto f = formOf.constFind(word);
        int id;
        if (f == formOf.cend()) {
            QStringView stem = word;
            // All final bars go, so サーバ and サーバー share the stem サーバ.
            while (!stem.isEmpty() && stem.back() == u'ー')
                stem.chop(1);
            id = int(forms.size());
            forms.push_back({word, 0, -1});
            formOf.insert(word, id);
            // A single kana with a bar (タ/ター) says too little to be a variant.
            if (stem.size() >= 2) {
                auto g = groupOf.constFind(stem);
                int group;
                if (g == groupOf.cend()) {
                    group = int(groups.size());
                    groups.emplace_back();
                    groupOf.insert(stem, group);
                } else {
                    group = *g;
                }
                forms[id].group = group;
                groups[group].push_back(id);
            }
        } else {
            id = *f;
        }
        ++forms[id].count;
        runForm.push_back(id);
    }
    std::vector<int> usual(groups.size(), -1);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (groups[g].size() < 2)
            continue;
        int best = groups[g].front();
        // Forms stand in order of first use and only a higher count wins, so a tie keeps the one
        // used first.
        for (int id : groups[g])
            if (forms[id].count > forms[best].count)
                best = id;
        usual[g] = best;
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Form& f = forms[runForm[i]];
        // With サーバー five times and サーバ three, the three サーバ are reported as サーバー／サーバ.
        if (f.group < 0 || usual[f.group] < 0 || usual[f.group] == runForm[i])
            continue;
        out.push_back({runs[i].start, runs[i].length, StyleRule::LongVowel,
                       variantsText(forms[usual[f.group]].text, f.text)});
    }
}

void findPairVariants(QStringView text, const std::vector<VariantPair>& pairs, StyleRule rule,
                      std::vector<StyleFinding>& out)
{
    struct Word
    {
        QStringView text;
        std::size_t pair;
        std::vector<qsizetype> at;
        qsizetype end = 0; // no overlap within one word's matches
    };
    std::vector<Word> words;
    for (std::size_t p = 0; p < pairs.size(); ++p) {
        if (pairs[p].first.isEmpty() || pairs[p].second.isEmpty() ||
            pairs[p].first == pairs[p].second)
            continue;
        // The two words of a pair go in side by side; the loop at the end relies on that to take
        // them two by two.
        words.push_back({pairs[p].first, p, {}, 0});
        words.push_back({pairs[p].second, p, {}, 0});
    }
    if (words.empty())
        return;
    // The words by their first character; most characters start none, which a bit tells.
    auto starts = std::make_unique<std::bitset<0x10000>>();
    QHash<char16_t, std::vector<int>> byFirst;
    for (std::size_t w = 0; w < words.size(); ++w) {
        const char16_t c = words[w].text.front().unicode();
        starts->set(c);
        byFirst[c].push_back(int(w));
    }
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (!starts->test(c))
            continue;
        for (int id : *byFirst.constFind(c)) {
            Word& w = words[id];
            const qsizetype len = w.text.size();
            // The word aa is found once in aaa, as the start at 1 lies before w.end, which is 2.
            // The length is tested before sliced(), which needs the range to lie within the text.
            if (i < w.end || len > n - i || text.sliced(i, len) != w.text)
                continue;
            // A word with katakana at an end must not continue a katakana run there: ウェブ is not
            // taken out of ウェブサイト.
            if (isKatakanaLetter(w.text.front()) && i > 0 && isKatakanaLetter(text[i - 1]))
                continue;
            if (isKatakanaLetter(w.text.back()) && i + len < n && isKatakanaLetter(text[i + len]))
                continue;
            w.at.push_back(i);
            w.end = i + len;
        }
    }
    for (std::size_t w = 0; w + 1 < words.size(); w += 2) {
        const Word& first = words[w];
        const Word& second = words[w + 1];
        if (first.at.empty() || second.at.empty())
            continue;
        // On a tie the second word counts as the rarer, so the first of a pair is the preferred
        // one.
        const bool secondIsRarer = second.at.size() <= first.at.size();
        const Word& rare = secondIsRarer ? second : first;
        const Word& usual = secondIsRarer ? first : second;
        const QString variants = variantsText(usual.text, rare.text);
        // Findings come out pair by pair, not in the order of the text.
        for (qsizetype at : rare.at)
            out.push_back({at, rare.text.size(), rule, variants});
    }
}
