#include "text/VerticalSheets.h"

#include "text/AozoraText.h"

#include <algorithm>
#include <cmath>

namespace {

// Keeps the walk's state this far before where the writing happens: a key then reads at most
// about this much again.
constexpr qsizetype BaseMargin = qsizetype(1) << 13;

bool mayHoldNotation(QStringView line)
{
    for (const QChar c : line)
        if (c == u'｜' || c == u'《' || c == u'［')
            return true;
    return false;
}

// Positions of the units of a line's text in the line, through the anchors of its notation.
qsizetype sourceInLine(const QList<AozoraAnchor>* anchors, qsizetype textPosition)
{
    if (!anchors || anchors->isEmpty())
        return textPosition;
    const auto after =
        std::upper_bound(anchors->cbegin(), anchors->cend(), textPosition,
                         [](qsizetype t, const AozoraAnchor& a) { return t < a.text; });
    if (after == anchors->cbegin())
        return textPosition;
    return (after - 1)->source + (textPosition - (after - 1)->text);
}

} // namespace

qsizetype EditSheet::unitOf(qsizetype position) const
{
    return std::lower_bound(source.cbegin(), source.cend(), position) - source.cbegin();
}

qsizetype EditSheet::positionAt(int column, qreal row) const
{
    const QString& text = page.text;
    bool any = false;
    for (const ManuscriptCell& cell : page.cells) {
        if (cell.column != column)
            continue;
        any = true;
        const qsizetype k = qsizetype(std::floor((row - cell.row) * cell.length + 0.5));
        if (k < cell.length)
            return source[cell.start + std::max<qsizetype>(0, k)];
    }
    if (any)
        return columnEnd(column);
    // An empty column: the break of its empty line.
    for (qsizetype t = 0; t < text.size(); ++t)
        if (cellOf[t] < 0 && slots[t].column == column)
            return source[t];
    return column < lastColumn() ? source.value(0, end) : end;
}

qsizetype EditSheet::columnEnd(int column) const
{
    const ManuscriptCell* last = nullptr;
    for (const ManuscriptCell& cell : page.cells)
        if (cell.column == column)
            last = &cell;
    if (!last) {
        for (qsizetype t = 0; t < page.text.size(); ++t)
            if (cellOf[t] < 0 && slots[t].column == column)
                return source[t];
        return end;
    }
    const qsizetype after = last->start + last->length;
    if (after >= page.text.size())
        return end;
    if (cellOf[after] < 0)
        return source[after]; // the line ends here
    return source[last->start];
}

VerticalSheets::VerticalSheets(const EditableText& text)
    : m_lines(std::make_shared<EditableLines>(text)),
      m_index(ManuscriptIndex::unread(m_lines)), m_base(m_index)
{
}

void VerticalSheets::setComposition(qsizetype at, const QString& composition)
{
    if (composition.isEmpty() && m_lines->insertAt() < 0)
        return;
    const qsizetype from = m_lines->insertAt() >= 0 ? std::min(m_lines->insertAt(), at) : at;
    m_lines->setInsert(at, composition);
    edited(from);
}

void VerticalSheets::edited(qsizetype position)
{
    m_laidOut.clear();
    const qsizetype lineStart = m_lines->lineStartOf(m_lines->toLines(position));
    if (m_baseEnd > lineStart) {
        m_base = ManuscriptIndex::unread(m_lines);
        m_baseEnd = 0;
    }
    m_index = m_base;
    m_readTo = m_baseEnd;
}

void VerticalSheets::read(qsizetype units)
{
    m_lines->resetFurthest();
    m_index.readMore(units);
    m_readTo = std::max(m_readTo, m_lines->furthest());
    if (m_index.complete()) {
        m_lastCount = count();
        m_laidOut.remove(m_index.pageCount() - 1); // now known to end the text
        m_laidOut.remove(m_index.pageCount());
    }
}

bool VerticalSheets::readMore(qsizetype units)
{
    if (!m_index.complete())
        read(units);
    return m_index.complete();
}

int VerticalSheets::sheetOf(qsizetype linesPosition)
{
    if (!m_index.complete() && !m_index.settled(linesPosition)) {
        // Far ahead: read there in one go and keep the walk's state close before it.
        const qsizetype near = linesPosition - BaseMargin;
        if (near > m_readTo + BaseMargin) {
            read(near - m_readTo);
            if (!m_index.complete() && m_readTo > m_baseEnd) {
                m_base = m_index;
                m_baseEnd = m_readTo;
            }
        }
        while (!m_index.complete() && !m_index.settled(linesPosition))
            read(StepUnits);
    }
    return m_index.pageOfSource(linesPosition);
}

const EditSheet& VerticalSheets::sheet(int index)
{
    auto found = m_laidOut.find(index);
    if (found != m_laidOut.end())
        return *found;
    if (m_laidOut.size() > 8)
        m_laidOut.clear();
    // A sheet's start is final once the walk has found it.
    while (!m_index.complete() && m_index.pageCount() <= index)
        read(StepUnits);
    EditSheet s;
    s.index = index;
    if (index < m_index.pageCount())
        s.page = m_index.page(index);
    const QString& text = s.page.text;
    const qsizetype n = text.size();
    s.source.reserve(n);
    s.cellOf.fill(-1, n);
    for (int c = 0; c < s.page.cells.size(); ++c) {
        const ManuscriptCell& cell = s.page.cells[c];
        for (qsizetype k = 0; k < cell.length && cell.start + k < n; ++k)
            s.cellOf[cell.start + k] = c;
    }

    // Where each unit of the sheet's text came from: its lines read again, with their notation.
    const qsizetype total = m_lines->size();
    if (n > 0 && s.page.start < total) {
        AozoraLineReader reader;
        qsizetype at = m_lines->lineStartOf(s.page.start);
        bool first = true;
        while (s.source.size() < n && at < total) {
            const SourceLines::Line line = m_lines->lineAt(at);
            const qsizetype lineStart = at;
            at = line.end;
            QStringView lineText = line.text;
            const QList<AozoraAnchor>* anchors = nullptr;
            qsizetype begin = 0;
            if (mayHoldNotation(lineText)) {
                lineText = reader.read(line.text);
                anchors = &reader.parsed().anchors;
                if (first)
                    begin = reader.parsed().anchors.isEmpty()
                                ? s.page.start - lineStart
                                : reader.parsed().textPosition(s.page.start - lineStart);
            } else if (first) {
                begin = s.page.start - lineStart;
            }
            first = false;
            for (qsizetype t = std::max<qsizetype>(0, begin);
                 t < lineText.size() && s.source.size() < n; ++t)
                s.source.append(lineStart + sourceInLine(anchors, t));
        }
    }
    while (s.source.size() < n) // never expected: the walk read the same lines
        s.source.append(s.source.isEmpty() ? s.page.start : s.source.last() + 1);

    // Where a caret before each unit stands; a break's caret stands below its line's last
    // cell, or at the head of its empty column.
    s.slots.resize(n + 1);
    int column = -1;
    int lastInLine = -1; // the line's last cell so far
    for (qsizetype t = 0; t < n; ++t) {
        const int c = s.cellOf[t];
        if (c >= 0) {
            const ManuscriptCell& cell = s.page.cells[c];
            column = cell.column;
            lastInLine = c;
            s.slots[t] = {cell.column, cell.row + qreal(t - cell.start) / cell.length};
        } else {
            if (lastInLine >= 0) {
                const ManuscriptCell& cell = s.page.cells[lastInLine];
                s.slots[t] = {cell.column, qreal(cell.row + 1)};
            } else {
                column += 1;
                s.slots[t] = {std::max(0, column), 0};
                column = std::max(0, column);
            }
            lastInLine = -1;
        }
    }
    const bool lastSheet = m_index.complete() && index + 1 >= m_index.pageCount();
    if (n == 0) {
        s.slots[0] = {0, 0};
        s.end = lastSheet ? total : s.page.start;
    } else if (lastSheet || index + 1 >= m_index.pageCount()) {
        // The text's end: below the last cell, or the head of the column after a break.
        const qsizetype t = n - 1;
        s.slots[n] = s.cellOf[t] >= 0 ? EditSheet::Slot{s.slots[t].column,
                                                        std::floor(s.slots[t].row) + 1}
                                      : EditSheet::Slot{s.slots[t].column + 1, 0};
        s.end = lastSheet ? total : s.source[t];
        if (!lastSheet)
            s.slots[n] = s.slots[t];
    } else {
        s.slots[n] = s.slots[n - 1];
        s.end = s.source[n - 1];
    }
    return *m_laidOut.insert(index, std::move(s));
}
