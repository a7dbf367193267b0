/*
 * Makes one pass over UTF-16 units and adds to the caller's totals without resetting them.
 */
#include "text/CharacterCount.h"

#include <QChar>

void addCharacters(QStringView text, qsizetype& characters, qsizetype& withoutBlanks)
{
    const char16_t* d = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = d[i];
        if (c == u'\n' || c == u'\r')
            continue;
        // A low surrogate opening the piece counts, so a pair split between calls adds two.
        if (QChar::isLowSurrogate(c) && i > 0 && QChar::isHighSurrogate(d[i - 1]))
            continue; // the second half of a character already counted
        ++characters;
        if (c != u' ' && c != u'\u3000' && c != u'\t')
            ++withoutBlanks;
    }
}
