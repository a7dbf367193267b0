/*
 * Lays a text out as manuscript pages in two stages. The constructor walks the whole text once and
 * keeps only a start record per page; page() later restarts a walker from one such record and
 * builds the cells of that page alone. markCells then puts emphasis marks on finished cells and
 * cuts ruby readings into one piece per column. pageOf searches the same start records, which are
 * in text order.
 */
#include "text/ManuscriptLayout.h"

#include "text/ManuscriptWalker.h"

#include <algorithm>

using manuscript::detail::Walker;

namespace {

struct IndexSink
{
    static constexpr bool wantsCells = false;
    QList<ManuscriptLayout::PageStart>* pages;
    const QList<Annotation>* annotations;
    qsizetype firstAnnotation = 0;
    // The cursor carries over from page to page, so the whole pass goes through the annotations
    // once. For a page at 10, an annotation over [3, 6) is passed, while one over [8, 13) stops
    // the cursor because it reaches into the page.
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

} // namespace

ManuscriptLayout::ManuscriptLayout(const AozoraText& text, ManuscriptFormat format)
    : m_text(text), m_format(format)
{
    // Points into the member copy, not the parameter, as page() does later.
    IndexSink sink{&m_pages, &m_text.annotations};
    Walker walker(m_text.text, m_text.pageBreaks, PageStart(), m_format);
    walker.setMarks(&m_text.layouts, &m_text.annotations);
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
    p.format = m_format;
    manuscript::detail::OnePageSink sink{&p};
    p.text = m_text.text;
    // Resuming from the recorded start spares walking the pages before it.
    Walker walker(m_text.text, m_text.pageBreaks, from, m_format);
    walker.setMarks(&m_text.layouts, &m_text.annotations, from.firstAnnotation);
    walker.walk(sink, p.end);
    p.columnCount = walker.column() + 1;

    const QList<Annotation>& all = m_text.annotations;
    qsizetype k = from.firstAnnotation;
    while (k < all.size() && all[k].start + all[k].length <= p.start)
        ++k;
    // Stopping at the first annotation that starts at or after the page's end relies on the list
    // being ordered by start.
    qsizetype last = k;
    while (last < all.size() && all[last].start < p.end)
        ++last;
    // A short annotation can follow a longer one that reaches the page and still end before it:
    // for a page at 10, [8, 13) is kept and [9, 10) dropped.
    for (qsizetype j = k; j < last; ++j)
        if (all[j].start + all[j].length > p.start)
            p.annotations.append(all[j]);
    manuscript::detail::markCells(p.cells.begin(), p.cells.end(), p.annotations.constData(),
                                  p.annotations.size(), m_text.readings, p.rubies);
    return p;
}

int ManuscriptLayout::pageOf(qsizetype textPosition) const
{
    // Finds the first page starting after the position and steps back one. With starts 0, 400 and
    // 800, position 400 gives page 1; with no pages the result is 0.
    const auto after =
        std::upper_bound(m_pages.cbegin(), m_pages.cend(), textPosition,
                         [](qsizetype p, const PageStart& s) { return p < s.position; });
    return std::max(0, int(after - m_pages.cbegin()) - 1);
}

namespace {

// The part of reading that goes beside base text [from, to) of a base [start, start + length),
// in proportion, whole characters.
QString rubyShare(const Annotation& a, QStringView ruby, qsizetype from, qsizetype to)
{
    const QList<uint> reading = ruby.toUcs4();
    const qsizetype r = reading.size();
    // Rounds to the nearest whole character. Five reading characters over a base of three, split
    // after two, cut at (5 * 2 + 1) / 3 = 3, giving shares of 3 and 2. Neighbouring parts use the
    // same cut, so nothing is lost or repeated.
    const auto cut = [&](qsizetype at) { return (r * (at - a.start) + a.length / 2) / a.length; };
    const qsizetype first = cut(from), last = cut(to);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(reading.constData()) + first,
                             last - first);
}

} // namespace

// Cells must be in text order, with starts counted from the same origin as the annotations;
// ManuscriptIndex::page therefore calls this before it shifts its cells.
void manuscript::detail::markCells(QList<ManuscriptCell>::iterator first,
                                   QList<ManuscriptCell>::iterator last,
                                   const Annotation* annotations, qsizetype count,
                                   QStringView readings, QList<ManuscriptRuby>& rubies)
{
    for (qsizetype k = 0; k < count; ++k) {
        const Annotation& a = annotations[k];
        const qsizetype aEnd = a.start + a.length;
        // Compares cell ends, so a cell of several characters is found even when the annotation
        // begins inside it.
        auto cell = std::partition_point(first, last, [&](const ManuscriptCell& c) {
            return c.start + c.length <= a.start;
        });
        if (a.kind == Annotation::Dots) {
            for (; cell != last && cell->start < aEnd; ++cell) {
                if (a.left) {
                    cell->leftMark = a.mark;
                } else {
                    cell->dots = true;
                    cell->mark = a.mark;
                }
            }
            continue;
        }
        if (a.kind != Annotation::Ruby)
            continue;
        // One share of the reading per column the base runs through.
        const QStringView ruby = readings.sliced(a.reading, a.readingLength);
        while (cell != last && cell->start < aEnd) {
            const auto head = cell;
            auto tail = cell;
            while (cell != last && cell->start < aEnd && cell->column == head->column)
                tail = cell++;
            // Clamped to the base, since a cell may hold characters outside it. A base begun on an
            // earlier page gets only the later part of its reading here.
            const qsizetype from = std::max(a.start, head->start);
            const qsizetype to = std::min(aEnd, tail->start + tail->length);
            const QString share = rubyShare(a, ruby, from, to);
            // A short reading can leave a column nothing: one character over a base of four gives
            // the first base character (1 + 2) / 4 = 0.
            if (!share.isEmpty())
                rubies.append({head->column, head->row, tail->row - head->row + 1, share});
        }
    }
}

const QList<ManuscriptFormat>& ManuscriptFormat::offered()
{
    static const QList<ManuscriptFormat> formats{
        {}, {10, 20, true}, {30, 40, false}, {34, 42, false}};
    return formats;
}

// The row count comes first because it is the number of characters in a column.
QString ManuscriptFormat::caption() const
{
    // Said the way contests say it: characters a column, then columns.
    const QString size = QStringLiteral("%1 × %2").arg(rows).arg(columns);
    return grid ? size : size + QStringLiteral("（罫なし）");
}
