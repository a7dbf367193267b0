/*
 * Lays text out on manuscript pages of Columns by Rows cells. The constructor walks the whole text
 * once and keeps only where each page starts, together with the state needed to resume there;
 * page() walks a single page again from that record and collects its cells. It then lays the
 * annotations over those cells, as dots on a cell or as a share of the reading for each column.
 * Annotations and page breaks have to be in rising order of position, since both are searched and
 * skipped on that assumption.
 */
#include "core/ManuscriptLayout.h"

#include <algorithm>

using manuscript::Columns;
using manuscript::Rows;

namespace {

bool hangs(char16_t c)
{
    switch (c) {
    case u'、':
    case u'。':
    case u'，':
    case u'．':
    case u'」':
    case u'』':
    case u'）':
    case u'］':
        return true;
    default:
        return false;
    }
}

bool isHalfWidthGraphic(char16_t c)
{
    return c >= 0x21 && c <= 0x7E;
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

// Walks the text cell by cell from a page start, telling a sink where each page, column and
// cell begins. The page index and a single page use this one walk, so they cannot disagree.
class ManuscriptWalker
{
public:
    // The run's end and kind come from the page start because a page can begin in the middle of a
    // run, where scanning afresh could choose another kind: the 12 of "ab12" would look like
    // digits alone. The walker keeps pointers and references into text, which must outlive it.
    ManuscriptWalker(const AozoraText& text, const ManuscriptLayout::PageStart& from)
        : m_d(reinterpret_cast<const char16_t*>(text.text.constData())), m_n(text.text.size()),
          m_breaks(text.pageBreaks), m_i(from.position), m_runEnd(from.runEnd),
          m_runKind(from.runKind)
    {
        m_break = std::lower_bound(m_breaks.cbegin(), m_breaks.cend(), m_i) - m_breaks.cbegin();
    }

    // Sink: bool page(const PageStart&) (false stops the walk before that page),
    // void cell(const ManuscriptCell&), and bool wantsCells.
    template <typename Sink> void walk(Sink& sink, qsizetype stop)
    {
        const char16_t* d = m_d;
        while (m_i < stop) {
            // Several breaks at one position make one new page, and a break at the end of the text
            // makes none, as the loop has ended by then.
            while (m_break < m_breaks.size() && m_breaks[m_break] <= m_i) {
                m_pendingBreak = true;
                m_filled = -1; // the rest of the line begins the new page
                ++m_break;
            }
            const char16_t c = d[m_i];
            if (c == u'\n' || c == u'\r') {
                // Only a line without cells needs a column of its own here; after a line that
                // exactly fills its column, the break adds no empty one.
                if (!m_lineHasCells && !openColumn(sink, m_i))
                    return;
                m_lineHasCells = false;
                m_filled = -1;
                m_i += (c == u'\r' && m_i + 1 < m_n && d[m_i + 1] == u'\n') ? 2 : 1;
                continue;
            }
            qsizetype length = 1;
            CellKind kind = CellKind::Normal;
            if (m_i < m_runEnd || isHalfWidthGraphic(c)) {
                if (m_i >= m_runEnd)
                    startRun();
                // Two characters to a cell, the last one alone if the run is odd: 123 gives 12 and
                // 3.
                length = std::min<qsizetype>(2, m_runEnd - m_i);
                kind = m_runKind;
            } else if (QChar::isHighSurrogate(c) && m_i + 1 < m_n &&
                       QChar::isLowSurrogate(d[m_i + 1])) {
                length = 2;
            }
            int row;
            // A full column leaves m_filled at Rows, so 。」 after its last cell take rows Rows and
            // Rows + 1, and the next ordinary character opens a column.
            if (m_filled >= 0 && m_filled < Rows) {
                row = m_filled++;
            } else if (m_filled >= Rows && kind == CellKind::Normal && hangs(c)) {
                row = Rows + m_hanging++;
                kind = CellKind::Hanging;
            } else {
                if (!openColumn(sink, m_i))
                    return;
                row = 0;
                m_filled = 1;
            }
            if constexpr (Sink::wantsCells)
                sink.cell({m_column, row, m_i, length, kind, false});
            m_lineHasCells = true;
            m_i += length;
        }
    }

    int column() const { return m_column; }

private:
    // A run of half-width characters, with single spaces between them, up to the next page
    // break: digits alone pair upright, anything else is turned.
    void startRun()
    {
        // Stopping at the break keeps a two-character cell from reaching over into the next page.
        const qsizetype limit = m_break < m_breaks.size() ? m_breaks[m_break] : m_n;
        bool digits = true;
        qsizetype j = m_i;
        while (j < limit) {
            const char16_t c = m_d[j];
            if (isHalfWidthGraphic(c)) {
                // 2024 stays digits alone, while 10 km and also 10 20 are turned, because a space
                // clears the flag.
                digits &= isDigit(c);
            } else if (c == u' ' && j > m_i && j + 1 < limit && isHalfWidthGraphic(m_d[j + 1])) {
                digits = false;
            } else {
                break;
            }
            ++j;
        }
        m_runEnd = j;
        m_runKind = digits ? CellKind::DigitPair : CellKind::TurnedLatin;
    }

    template <typename Sink> bool openColumn(Sink& sink, qsizetype at)
    {
        if (m_column < 0 || m_column + 1 >= Columns || m_pendingBreak) {
            // The sink is asked before the column changes, so a walk stopped here still tells the
            // last column of the page before.
            if (!sink.page({at, m_runEnd, m_runKind, 0}))
                return false;
            m_column = 0;
        } else {
            ++m_column;
        }
        m_pendingBreak = false;
        m_filled = 0;
        m_hanging = 0;
        return true;
    }

    const char16_t* m_d;
    qsizetype m_n;
    const QList<qsizetype>& m_breaks;
    qsizetype m_break = 0;
    qsizetype m_i;
    qsizetype m_runEnd;
    CellKind m_runKind;
    int m_column = -1; // on the current page; -1 before its first
    int m_filled = -1; // cells filled in the column; -1: the next cell opens a column
    int m_hanging = 0;
    bool m_lineHasCells = false;
    bool m_pendingBreak = false;
};

namespace {

struct IndexSink
{
    static constexpr bool wantsCells = false;
    QList<ManuscriptLayout::PageStart>* pages;
    const QList<Annotation>* annotations;
    qsizetype firstAnnotation = 0;
    bool page(ManuscriptLayout::PageStart start)
    {
        // Those before firstAnnotation all end before this page.
        while (firstAnnotation < annotations->size() &&
               (*annotations)[firstAnnotation].start + (*annotations)[firstAnnotation].length <=
                   start.position)
            ++firstAnnotation;
        start.firstAnnotation = firstAnnotation;
        pages->append(start);
        return true;
    }
    void cell(const ManuscriptCell&) {}
};

struct PageSink
{
    static constexpr bool wantsCells = true;
    ManuscriptPage* out;
    int pagesSeen = 0;
    bool page(const ManuscriptLayout::PageStart&) { return pagesSeen++ == 0; }
    void cell(const ManuscriptCell& c) { out->cells.append(c); }
};

// The part of reading that goes beside base text [from, to) of a base [start, start + length),
// in proportion, whole characters.
QString rubyShare(const Annotation& a, QStringView ruby, qsizetype from, qsizetype to)
{
    const QList<uint> reading = ruby.toUcs4();
    const qsizetype r = reading.size();
    // Rounds r * offset / length to the nearest whole character. With 5 characters over a base of
    // 3 split after the second, the cut is (5 * 2 + 1) / 3 = 3, so the shares are 3 and 2;
    // neighbouring shares use the same cut.
    const auto cut = [&](qsizetype at) { return (r * (at - a.start) + a.length / 2) / a.length; };
    const qsizetype first = cut(from), last = cut(to);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(reading.constData()) + first,
                             last - first);
}

} // namespace

ManuscriptLayout::ManuscriptLayout(const AozoraText& text) : m_text(text)
{
    IndexSink sink{&m_pages, &m_text.annotations};
    ManuscriptWalker walker(m_text, PageStart());
    walker.walk(sink, m_text.text.size());
}

int ManuscriptLayout::pageCount() const
{
    return int(m_pages.size());
}

ManuscriptPage ManuscriptLayout::page(int index) const
{
    ManuscriptPage p;
    if (index < 0 || index >= m_pages.size())
        return p;
    const PageStart& from = m_pages[index];
    p.start = from.position;
    p.end = index + 1 < m_pages.size() ? m_pages[index + 1].position : m_text.text.size();
    PageSink sink{&p};
    ManuscriptWalker walker(m_text, from);
    walker.walk(sink, p.end);
    p.columnCount = walker.column() + 1;

    const QList<Annotation>& all = m_text.annotations;
    for (qsizetype k = from.firstAnnotation; k < all.size() && all[k].start < p.end; ++k) {
        const Annotation& a = all[k];
        const qsizetype aEnd = a.start + a.length;
        // firstAnnotation only skips a leading stretch; a short annotation behind a longer one may
        // still end before the page.
        if (aEnd <= p.start)
            continue;
        p.annotations.append(a);
        // Cells lie in text order, so this finds the first one that ends after the annotation's
        // start, even if it begins before it.
        auto cell =
            std::partition_point(p.cells.begin(), p.cells.end(), [&](const ManuscriptCell& c) {
                return c.start + c.length <= a.start;
            });
        if (a.kind == Annotation::Dots) {
            for (; cell != p.cells.end() && cell->start < aEnd; ++cell)
                cell->dots = true;
            continue;
        }
        // One share of the reading per column the base runs through.
        while (cell != p.cells.end() && cell->start < aEnd) {
            const auto first = cell;
            auto last = cell;
            while (cell != p.cells.end() && cell->start < aEnd && cell->column == first->column)
                last = cell++;
            // A cell can hold two characters, so the annotation may start or end inside one; the
            // share is clipped to it.
            const qsizetype from = std::max(a.start, first->start);
            const qsizetype to = std::min(aEnd, last->start + last->length);
            const QString share = rubyShare(a, m_text.ruby(a), from, to);
            if (!share.isEmpty())
                p.rubies.append({first->column, first->row, last->row - first->row + 1, share});
        }
    }
    return p;
}

int ManuscriptLayout::pageOf(qsizetype textPosition) const
{
    // The page before the first one that starts later: with starts 0, 400 and 800, position 400
    // gives page 1. Without pages the result is 0.
    const auto after =
        std::upper_bound(m_pages.cbegin(), m_pages.cend(), textPosition,
                         [](qsizetype p, const PageStart& s) { return p < s.position; });
    return std::max(0, int(after - m_pages.cbegin()) - 1);
}
