/*
 * Counts lines and columns in a forward walk that place() resumes where its last call stopped;
 * line() and around() then cut their views from the line it reached.
 */
#include "core/LineLocator.h"

#include <algorithm>

LineLocator::Place LineLocator::place(qsizetype pos)
{
    const qsizetype end = std::min(pos, m_text.size());
    for (; m_at < end; ++m_at) {
        const QChar c = m_text[m_at];
        if (c == u'\n' ||
            (c == u'\r' && (m_at + 1 >= m_text.size() || m_text[m_at + 1] != u'\n'))) {
            ++m_place.line;
            m_place.column = 1;
            m_lineStart = m_at + 1;
            // Drops the cached end, so that line() searches again from the new start.
            m_lineEnd = -1;
        } else if (c != u'\r' &&
                   !(c.isLowSurrogate() && m_at > 0 && m_text[m_at - 1].isHighSurrogate())) {
            ++m_place.column;
        }
    }
    return m_place;
}

QStringView LineLocator::line()
{
    if (m_lineEnd < 0) {
        m_lineEnd = m_lineStart;
        while (m_lineEnd < m_text.size() && m_text[m_lineEnd] != u'\r' &&
               m_text[m_lineEnd] != u'\n')
            ++m_lineEnd;
    }
    return m_text.sliced(m_lineStart, m_lineEnd - m_lineStart);
}

QStringView LineLocator::around(qsizetype pos, qsizetype length, qsizetype around)
{
    const QStringView whole = line();
    const qsizetype lineEnd = m_lineStart + whole.size();
    qsizetype from = std::max(m_lineStart, pos - around);
    qsizetype to = std::min(lineEnd, std::max(from, pos + length + around));
    if (from > m_lineStart && m_text[from].isLowSurrogate())
        --from;
    if (to < lineEnd && m_text[to].isLowSurrogate())
        ++to;
    return m_text.sliced(from, to - from);
}
