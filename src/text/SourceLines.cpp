/*
 * Cuts one line out of a string by scanning from start to its break.
 */
#include "text/SourceLines.h"

SourceLines::Line StringLines::lineAt(qsizetype start) const
{
    const char16_t* d = reinterpret_cast<const char16_t*>(m_text.utf16());
    const qsizetype n = m_text.size();
    qsizetype i = start;
    while (i < n && d[i] != u'\n' && d[i] != u'\r')
        ++i;
    // CR LF is one break: "ab\r\ncd" from 0 ends at 4.
    if (i < n)
        i += (d[i] == u'\r' && i + 1 < n && d[i + 1] == u'\n') ? 2 : 1;
    return {QStringView(m_text).sliced(start, i - start), i};
}
