#include "tools/PageLayout.h"

PlacedLine PageCursor::place(int measuredHeight)
{
    const int h = measuredHeight + PageGeometry::LineGap;
    // Exactly filling the usable height still fits.
    if (m_y + h > m_geometry.usableHeight()) {
        ++m_page;
        m_y = 0;
    }
    const PlacedLine placed{m_page, m_geometry.left(), m_geometry.top() + m_y};
    m_y += h;
    return placed;
}

std::vector<PlacedLine> layoutPages(const std::vector<int>& measuredHeights,
                                    const PageGeometry& geometry)
{
    PageCursor cursor(geometry);
    std::vector<PlacedLine> placed;
    placed.reserve(measuredHeights.size());
    for (int h : measuredHeights)
        placed.push_back(cursor.place(h));
    return placed;
}

int pageCountFor(long long lines, int measuredHeight, const PageGeometry& geometry)
{
    const long long perPage = geometry.usableHeight() / (measuredHeight + PageGeometry::LineGap);
    if (lines <= 0)
        return 1;
    // Too tall for any page: an empty page first, then one page per line.
    if (perPage <= 0)
        return int(lines + 1);
    return int((lines + perPage - 1) / perPage);
}
