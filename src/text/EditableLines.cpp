/*
 * Builds each requested line from its block, with the composition spliced in and positions
 * converted both ways.
 */
#include "text/EditableLines.h"

#include <algorithm>

SourceLines::Line EditableLines::lineAt(qsizetype start) const
{
    const qsizetype position = toText(start);
    const int block = m_text.blockAt(position);
    const qsizetype blockStart = m_text.blockPosition(block);
    m_line = m_text.blockText(block);
    // Both ends count, so a composition at the line's end lands before its break.
    if (m_at >= blockStart && m_at <= blockStart + m_line.size())
        m_line.insert(m_at - blockStart, m_insert);
    const bool last = block + 1 >= m_text.blockCount();
    if (!last)
        m_line.append(u'\n');
    const qsizetype lineStart = toLines(blockStart);
    // A start inside a line (never asked by the readers) reads on from there.
    const qsizetype from = std::clamp<qsizetype>(start - lineStart, 0, m_line.size());
    const qsizetype end = lineStart + m_line.size();
    m_furthest = std::max(m_furthest, end);
    // The view points into m_line, which the next call overwrites.
    return {QStringView(m_line).sliced(from), end};
}
