#include "tools/ManuscriptPages.h"

#include <QPainter>
#include <algorithm>

namespace {
// The sheet shown and its neighbours, with room for a print job's page.
constexpr int KeptPages = 5;
} // namespace

ManuscriptPages::ManuscriptPages(const QString& source, const QString& title)
    : m_layout(parseAozora(QStringView(source))), m_title(title)
{
}

ManuscriptPages::ManuscriptPages(const ManuscriptPages& other)
    : PageSource(), m_layout(other.m_layout), m_title(other.m_title)
{
}

int ManuscriptPages::pageCount() const
{
    return std::max(1, m_layout.pageCount());
}

int ManuscriptPages::pageOfSource(qsizetype sourcePosition) const
{
    const qsizetype position = m_layout.text().textPosition(sourcePosition);
    return std::clamp(m_layout.pageOf(position), 0, pageCount() - 1);
}

const ManuscriptPage* ManuscriptPages::page(int index)
{
    if (index < 0 || index >= m_layout.pageCount())
        return nullptr;
    const auto found = m_laidOut.constFind(index);
    if (found != m_laidOut.cend())
        return &*found;
    if (m_laidOut.size() >= KeptPages) {
        // The page farthest from this one goes.
        auto farthest = m_laidOut.begin();
        for (auto it = m_laidOut.begin(); it != m_laidOut.end(); ++it)
            if (std::abs(it.key() - index) > std::abs(farthest.key() - index))
                farthest = it;
        m_laidOut.erase(farthest);
    }
    return &*m_laidOut.insert(index, m_layout.page(index));
}

void ManuscriptPages::paintPage(QPainter& painter, int index, const QRectF& area)
{
    ManuscriptPainter::Sheet sheet;
    sheet.page = page(index);
    sheet.text = m_layout.text().text;
    sheet.title = m_title;
    sheet.number = index + 1;
    sheet.count = pageCount();
    m_painter.paint(painter, area, sheet);
}
