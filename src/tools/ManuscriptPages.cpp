/*
 * Serves manuscript sheets by number, laying each out on demand from the page index and keeping a
 * few in m_laidOut. Painting and cell lookup both go through page(), which answers from that cache
 * first and asks the index only while the document is unchanged. detached() makes a second object
 * that holds its own text and has no document, so it cannot become stale.
 */
#include "tools/ManuscriptPages.h"

#include <QPainter>
#include <algorithm>

namespace {
// The sheet shown and its neighbours, with room for a print job's page.
constexpr int KeptPages = 5;
} // namespace

// m_index copies the pointer before m_document moves it away; this depends on m_index being
// declared first in the class.
ManuscriptPages::ManuscriptPages(std::shared_ptr<const DocumentLines> document,
                                 const QString& title, ManuscriptFormat format)
    : m_index(ManuscriptIndex::unread(document, format)), m_document(std::move(document)),
      m_title(title)
{
}

ManuscriptPages::ManuscriptPages(const ManuscriptPages& other,
                                 std::shared_ptr<const SourceLines> sameText)
    : PageSource(), m_index(other.m_index.withLines(std::move(sameText))), m_title(other.m_title)
{
}

// Without a document the text is already a fixed copy, so it is shared instead of copied again.
std::shared_ptr<ManuscriptPages> ManuscriptPages::detached() const
{
    std::shared_ptr<const SourceLines> text;
    if (m_document) {
        // A copy made as the text was read costs nothing more here.
        std::optional<QString> kept = m_document->takeCopy();
        text = std::make_shared<StringLines>(kept ? std::move(*kept) : m_document->copy());
    }
    else
        text = m_index.shared();
    return std::shared_ptr<ManuscriptPages>(new ManuscriptPages(*this, std::move(text)));
}

int ManuscriptPages::pageCount() const
{
    return std::max(1, m_index.pageCount());
}

int ManuscriptPages::pageOfSource(qsizetype sourcePosition) const
{
    return std::clamp(m_index.pageOfSource(sourcePosition), 0, pageCount() - 1);
}

qsizetype ManuscriptPages::sourceAt(int index, int column, int row)
{
    const ManuscriptPage* p = page(index);
    if (!p)
        return -1;
    const auto cell = std::find_if(p->cells.cbegin(), p->cells.cend(), [&](const ManuscriptCell& c) {
        return c.column == column && c.row == row;
    });
    if (cell == p->cells.cend() || p->sources.isEmpty())
        return -1;
    // Finds the last anchor at or before the character and adds the distance from it. With anchors
    // text 0 = source 0 and text 5 = source 9, a cell starting at 7 gives 9 + 2 = 11. The anchors
    // must be sorted by text position.
    const auto after = std::upper_bound(
        p->sources.cbegin(), p->sources.cend(), cell->start,
        [](qsizetype t, const AozoraAnchor& a) { return t < a.text; });
    if (after == p->sources.cbegin())
        return -1;
    return (after - 1)->source + (cell->start - (after - 1)->text);
}

const ManuscriptPage* ManuscriptPages::page(int index)
{
    if (index < 0 || index >= m_index.pageCount())
        return nullptr;
    // The result points into m_laidOut, so it must not be kept across another call that may add or
    // drop a sheet. This lookup comes before the stale check, which is what keeps sheets already
    // laid out available after an edit.
    const auto found = m_laidOut.constFind(index);
    if (found != m_laidOut.cend())
        return &*found;
    if (stale())
        return nullptr;
    if (m_laidOut.size() >= KeptPages) {
        // The page farthest from this one goes.
        auto farthest = m_laidOut.begin();
        // With sheets 3 to 7 kept and 8 asked for, 3 is dropped.
        for (auto it = m_laidOut.begin(); it != m_laidOut.end(); ++it)
            if (std::abs(it.key() - index) > std::abs(farthest.key() - index))
                farthest = it;
        m_laidOut.erase(farthest);
    }
    return &*m_laidOut.insert(index, m_index.page(index));
}

void ManuscriptPages::paintPage(QPainter& painter, int index, const QRectF& area)
{
    ManuscriptPainter::Sheet sheet;
    sheet.page = page(index);
    // The text is a view into the cached sheet, so that sheet has to stay in the cache until
    // painting is done.
    if (sheet.page)
        sheet.text = sheet.page->text;
    sheet.title = m_title;
    sheet.number = index + 1;
    sheet.count = complete() ? pageCount() : 0;
    sheet.format = format();
    m_painter.paint(painter, area, sheet);
}
