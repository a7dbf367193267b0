#pragma once

#include "core/StyleCheck.h"

// The spelling-variant (表記ゆれ) rules of checkStyle.

// A run of katakana (ァ..ヺ and ー) in the text.
struct KatakanaRun
{
    qsizetype start = 0;
    qsizetype length = 0;
};

bool isKatakanaLetter(QChar c);

// Words that differ only in a final ー (サーバ, サーバー): each run whose form is not the one
// the document uses most (on a tie, the one it uses first) is a finding.
void findLongVowelVariants(QStringView text, const std::vector<KatakanaRun>& runs,
                           std::vector<StyleFinding>& out);

// Both spellings of a pair present: each occurrence of the less used one (on a tie, of the
// second) is a finding. A spelling that starts or ends in katakana counts only where it is
// not part of a longer katakana word.
void findPairVariants(QStringView text, const std::vector<VariantPair>& pairs, StyleRule rule,
                      std::vector<StyleFinding>& out);
