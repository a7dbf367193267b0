#pragma once

// The cell rules of manuscript paper as one walk, shared by the whole-text layout and the
// page index read from the source, so the two cannot disagree. Not for use outside src/core.

#include "text/ManuscriptLayout.h"

#include <algorithm>

namespace manuscript::detail {

inline bool hangs(char16_t c)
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

inline bool isHalfWidthGraphic(char16_t c)
{
    return c >= 0x21 && c <= 0x7E;
}

inline bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

inline bool isExclamationOrQuestion(char16_t c)
{
    return c == u'!' || c == u'?';
}

// Marks that belong in the cell of the character before them: combining marks and variation
// selectors (the ideographic ones are outside the BMP).
inline bool joinsPrevious(char32_t c)
{
    if ((c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF))
        return true;
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

// Walks a text cell by cell from a page start, telling a sink where each page, column and
// cell begins. The text may come in pieces of whole lines (setPiece): what carries from one
// line to the next is only the column and a pending page break.
class Walker
{
public:
    Walker() = default;
    Walker(QStringView text, const QList<qsizetype>& pageBreaks,
           const ManuscriptLayout::PageStart& from)
    {
        setPiece(text, pageBreaks, from.position);
        setRun(from.runEnd, from.runKind);
    }

    // Continues on another piece (positions and page breaks in its own terms) from `from`.
    void setPiece(QStringView text, const QList<qsizetype>& pageBreaks, qsizetype from = 0)
    {
        m_d = text.utf16();
        m_n = text.size();
        m_breaks = &pageBreaks;
        m_i = from;
        m_runEnd = 0;
        m_runKind = CellKind::Normal;
        m_break = std::lower_bound(m_breaks->cbegin(), m_breaks->cend(), m_i) - m_breaks->cbegin();
    }

    // Resumes inside a half-width run that began before the current position.
    void setRun(qsizetype runEnd, CellKind kind)
    {
        m_runEnd = runEnd;
        m_runKind = kind;
    }

    // A page break that stood where the next piece begins (on a line that left no text).
    void breakBeforePiece()
    {
        m_pendingBreak = true;
        m_filled = -1;
    }

    // Sink: bool page(const PageStart&) (false stops the walk before that page),
    // void cell(const ManuscriptCell&), and bool wantsCells. Returns false when stopped.
    template <typename Sink> bool walk(Sink& sink, qsizetype stop)
    {
        const char16_t* d = m_d;
        const QList<qsizetype>& breaks = *m_breaks;
        while (m_i < stop) {
            while (m_break < breaks.size() && breaks[m_break] <= m_i) {
                m_pendingBreak = true;
                m_filled = -1; // the rest of the line begins the new page
                ++m_break;
            }
            const char16_t c = d[m_i];
            if (c == u'\n' || c == u'\r') {
                if (!m_lineHasCells && !openColumn(sink, m_i))
                    return false;
                m_lineHasCells = false;
                m_filled = -1;
                m_i += (c == u'\r' && m_i + 1 < m_n && d[m_i + 1] == u'\n') ? 2 : 1;
                continue;
            }
            qsizetype length = 1;
            CellKind kind = CellKind::Normal;
            if (m_i < m_runEnd || isHalfWidthGraphic(c) || isSpaceInRun(m_i)) {
                if (m_i >= m_runEnd)
                    startRun();
                length = std::min<qsizetype>(2, m_runEnd - m_i);
                kind = m_runKind;
            } else if (QChar::isHighSurrogate(c) && m_i + 1 < m_n &&
                       QChar::isLowSurrogate(d[m_i + 1])) {
                length = 2;
            }
            length = withMarks(m_i + length) - m_i;
            int row;
            if (m_filled >= 0 && m_filled < Rows) {
                row = m_filled++;
            } else if (m_filled >= Rows && kind == CellKind::Normal && hangs(c)) {
                row = Rows + m_hanging++;
                kind = CellKind::Hanging;
            } else {
                if (!openColumn(sink, m_i))
                    return false;
                row = 0;
                m_filled = 1;
            }
            if constexpr (Sink::wantsCells)
                sink.cell({m_column, row, m_i, length, kind, false});
            m_lineHasCells = true;
            m_i += length;
        }
        return true;
    }

    int column() const { return m_column; }

private:
    // A single space between half-width characters belongs to their run.
    bool isSpaceInRun(qsizetype i) const
    {
        // A page break on either side of it ends the run there.
        auto breakAt = [this](qsizetype p) {
            return std::binary_search(m_breaks->cbegin(), m_breaks->cend(), p);
        };
        return m_d[i] == u' ' && i > 0 && isHalfWidthGraphic(m_d[i - 1]) && i + 1 < m_n &&
               isHalfWidthGraphic(m_d[i + 1]) && !breakAt(i) && !breakAt(i + 1);
    }

    // The end of a cell that ends at `end`, with the marks that follow it.
    qsizetype withMarks(qsizetype end) const
    {
        while (end < m_n) {
            char32_t c = m_d[end];
            qsizetype n = 1;
            if (QChar::isHighSurrogate(c) && end + 1 < m_n && QChar::isLowSurrogate(m_d[end + 1])) {
                c = QChar::surrogateToUcs4(char16_t(c), m_d[end + 1]);
                n = 2;
            }
            if (!joinsPrevious(c))
                break;
            end += n;
        }
        return end;
    }

    // A stretch of one kind within a run of half-width characters (single spaces between them
    // belong to the run), up to the next page break: digits pair upright (縦中横: 2026 is
    // 20|26, 100% is 10|0|%), so do ! and ? (!? in one cell), and the rest is turned. Each
    // stretch is found from its own start, so a page may begin at any of them.
    void startRun()
    {
        const qsizetype limit = m_break < m_breaks->size() ? (*m_breaks)[m_break] : m_n;
        auto kindOf = [](char16_t c) {
            return isDigit(c) ? 0 : isExclamationOrQuestion(c) ? 1 : 2;
        };
        const int kind = kindOf(m_d[m_i]);
        qsizetype j = m_i;
        while (j < limit && (isHalfWidthGraphic(m_d[j]) || isSpaceInRun(j)) &&
               kindOf(m_d[j]) == kind)
            ++j;
        m_runEnd = j;
        m_runKind = kind == 2 ? CellKind::TurnedLatin : CellKind::DigitPair;
    }

    template <typename Sink> bool openColumn(Sink& sink, qsizetype at)
    {
        if (m_column < 0 || m_column + 1 >= Columns || m_pendingBreak) {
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

    const char16_t* m_d = nullptr;
    qsizetype m_n = 0;
    const QList<qsizetype>* m_breaks = nullptr;
    qsizetype m_break = 0;
    qsizetype m_i = 0;
    qsizetype m_runEnd = 0;
    CellKind m_runKind = CellKind::Normal;
    int m_column = -1; // on the current page; -1 before its first
    int m_filled = -1; // cells filled in the column; -1: the next cell opens a column
    int m_hanging = 0;
    bool m_lineHasCells = false;
    bool m_pendingBreak = false;
};

// Collects the cells of one page: the walk stops where the next page begins, and says where in
// the text that is.
struct OnePageSink
{
    static constexpr bool wantsCells = true;
    ManuscriptPage* out;
    int pagesSeen = 0;
    qsizetype stoppedAt = -1;
    bool page(const ManuscriptLayout::PageStart& at)
    {
        if (pagesSeen++ == 0)
            return true;
        stoppedAt = at.position;
        return false;
    }
    void cell(const ManuscriptCell& c) { out->cells.append(c); }
};

// Sets the dots and the rubies of annotations on cells laid out in the same positions
// (cells in text order).
void markCells(QList<ManuscriptCell>::iterator first, QList<ManuscriptCell>::iterator last,
               const Annotation* annotations, qsizetype count, QStringView readings,
               QList<ManuscriptRuby>& rubies);

} // namespace manuscript::detail
