#include "FuzzCheck.h"
#include "core/FoldedFind.h"
#include "core/ListingText.h"
#include "core/KanaFold.h"
#include "core/StyleCheck.h"

#include <cstdint>

// A listing's lines: a line a finding up to the cut, and the line that says it was cut.
static qsizetype listedLines(qsizetype n)
{
    return listedOf(n) + (n > ListedFindings ? 1 : 0);
}

// The input, as UTF-16, is a document; its first few characters are also a needle and, with
// migemo's operator characters in them, readings of any shape.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text(reinterpret_cast<const QChar*>(data), qsizetype(size / 2));

    // Folding twice changes nothing more, and only joins shorten the text.
    const FoldedText folded = foldForSearch(text);
    FUZZ_CHECK(foldForSearch(folded.text).text == folded.text);
    FUZZ_CHECK(folded.text.size() + qsizetype(folded.joins.size()) == text.size());

    // Every match lies in the text, after the one before, and folds to what was looked for.
    const QString needle = text.left(text.isEmpty() ? 0 : 1 + text.front().unicode() % 4);
    FoldedFind find(needle);
    const QString foldedNeedle = foldForSearch(needle).text;
    qsizetype end = 0;
    std::vector<TextMatch> matches = find.matches(text);
    for (const TextMatch& m : matches) {
        FUZZ_CHECK(m.start >= end && m.length > 0 && m.start + m.length <= text.size());
        FUZZ_CHECK(foldForSearch(text.mid(m.start, m.length)).text == foldedNeedle);
        end = m.start + m.length;
    }
    FUZZ_CHECK(findListing(text, matches).count(QLatin1String("\r\n")) ==
               listedLines(qsizetype(matches.size())));

    // Readings of any shape either compile or leave the plain search; matches stay in order.
    if (find.addReadings(text.mid(needle.size(), 24))) {
        end = 0;
        for (const TextMatch& m : find.matches(text)) {
            FUZZ_CHECK(m.start >= end && m.length > 0 && m.start + m.length <= text.size());
            end = m.start + m.length;
        }
    }

    // Findings lie in the text, in order, one listed a line. A pair, as read from its file,
    // holds no line break.
    const auto unbroken = [](QString s) { return s.remove(u'\r').remove(u'\n'); };
    const std::vector<VariantPair> pairs{{unbroken(needle), unbroken(text.mid(needle.size(), 2))}};
    const std::vector<StyleFinding> findings = checkStyle(text, StyleRules(), pairs);
    qsizetype previous = 0;
    for (const StyleFinding& f : findings) {
        FUZZ_CHECK(f.start >= previous && f.length >= 0 && f.start + f.length <= text.size());
        previous = f.start;
    }
    FUZZ_CHECK(styleListing(text, findings).count(QLatin1String("\r\n")) ==
               listedLines(qsizetype(findings.size())));
    return 0;
}
