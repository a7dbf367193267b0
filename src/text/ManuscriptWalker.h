#pragma once

// The cell rules of manuscript paper as one walk, shared by the whole-text layout and the
// page index read from the source, so the two cannot disagree. Not for use outside src/core.

#include "text/ManuscriptLayout.h"
#include "text/ManuscriptRules.h"

#include <algorithm>

namespace manuscript::detail {

// Whether c may hang below a full column (ぶら下げ).
inline bool hangs(char16_t c)
{
    return breakClass(c) == BreakClass::Hanging;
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
    explicit Walker(ManuscriptFormat format = {}) { setFormat(format); }
    Walker(QStringView text, const QList<qsizetype>& pageBreaks,
           const ManuscriptLayout::PageStart& from, ManuscriptFormat format = {})
    {
        setFormat(format);
        setPiece(text, pageBreaks, from.position);
        setRun(from.runEnd, from.runKind);
        setTop(from.top);
    }

    void setFormat(ManuscriptFormat format)
    {
        m_columns = std::max(1, format.columns);
        m_rows = std::max(1, format.rows);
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
        m_clusterEnd = 0;
        m_layouts = nullptr;
        m_marks = nullptr;
        m_break = std::lower_bound(m_breaks->cbegin(), m_breaks->cend(), m_i) - m_breaks->cbegin();
    }

    // Resumes inside a half-width run that began before the current position.
    void setRun(qsizetype runEnd, CellKind kind)
    {
        m_runEnd = runEnd;
        m_runKind = kind;
    }

    // The piece's 字下げ and 地付き, and its 縦中横 notes (among its annotations), in its own
    // positions; both lists outlive the walk on this piece.
    void setMarks(const QList<LineLayout>* layouts, const QList<Annotation>* annotations,
                  qsizetype firstAnnotation = 0)
    {
        m_layouts = layouts && !layouts->isEmpty() ? layouts : nullptr;
        m_marks = annotations && !annotations->isEmpty() ? annotations : nullptr;
        if (m_layouts)
            m_layout = std::lower_bound(m_layouts->cbegin(), m_layouts->cend(), m_i,
                                        [](const LineLayout& l, qsizetype p) {
                                            return l.position < p;
                                        }) -
                       m_layouts->cbegin();
        m_mark = firstAnnotation;
    }

    // Where columns of the line begin when the walk starts in mid-line.
    void setTop(int top) { m_top = m_wrap = std::clamp(top, 0, m_rows - 1); }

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
            if (m_layouts)
                applyLayouts();
            const char16_t c = d[m_i];
            if (c == u'\n' || c == u'\r') {
                if (!m_lineHasCells && !openColumn(sink, m_i))
                    return false;
                m_lineHasCells = false;
                m_filled = -1;
                m_top = m_wrap = 0;
                m_i += (c == u'\r' && m_i + 1 < m_n && d[m_i + 1] == u'\n') ? 2 : 1;
                continue;
            }
            qsizetype length = 1;
            CellKind kind = CellKind::Normal;
            if (const qsizetype upright = uprightAt(m_i); upright > 0) {
                length = upright;
                kind = CellKind::DigitPair;
            } else if (m_i < m_runEnd || isHalfWidthGraphic(c) || isSpaceInRun(m_i)) {
                if (m_i >= m_runEnd)
                    startRun();
                length = std::min<qsizetype>(2, m_runEnd - m_i);
                kind = m_runKind;
            } else if (QChar::isHighSurrogate(c) && m_i + 1 < m_n &&
                       QChar::isLowSurrogate(d[m_i + 1])) {
                length = 2;
            }
            length = withMarks(m_i + length) - m_i;
            if (m_i >= m_clusterEnd)
                startCluster(length);
            int row;
            if (m_filled < 0) {
                if (!openColumn(sink, m_i))
                    return false;
                row = m_top;
                m_filled = m_top + 1;
                m_top = m_wrap;
            } else if (m_filled < m_rows) {
                row = m_filled++;
            } else {
                // Only the last unit of a cluster that was let hang gets here.
                row = m_rows + m_hanging++;
                kind = CellKind::Hanging;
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
        m_runEnd = runEndFrom(m_i, limit);
        m_runKind = runKindOf(m_d[m_i]) == 2 ? CellKind::TurnedLatin : CellKind::DigitPair;
    }

    static int runKindOf(char16_t c) { return isDigit(c) ? 0 : isExclamationOrQuestion(c) ? 1 : 2; }

    qsizetype runEndFrom(qsizetype at, qsizetype limit) const
    {
        const int kind = runKindOf(m_d[at]);
        qsizetype j = at;
        while (j < limit && (isHalfWidthGraphic(m_d[j]) || isSpaceInRun(j)) &&
               runKindOf(m_d[j]) == kind)
            ++j;
        return j;
    }

    // The units from m_i on that no column end may part (禁則): opening brackets with what
    // follows them, a character with the closing marks after it, a run of … or ―. The whole
    // cluster goes into the column when it fits, else it moves on to the next one (追い出し:
    // cells stay empty rather than a column starting with 」 or ending with 「). One hanging
    // mark may take the place of the column's last cell (ぶら下げ); two would leave the frame
    // further than a reader's eye follows, and a hanging 「 would cut it from its text, so those
    // move on. A cluster longer than a column goes unit by unit, as plain text would.
    void startCluster(qsizetype length)
    {
        const qsizetype limit = m_break < m_breaks->size() ? (*m_breaks)[m_break] : m_n;
        const auto classOf = [this](qsizetype at, qsizetype size) {
            return size == 1 && !isHalfWidthGraphic(m_d[at]) ? breakClass(m_d[at])
                                                              : BreakClass::Free;
        };
        BreakClass previous = uprightAt(m_i) > 0 ? BreakClass::Free : classOf(m_i, length);
        qsizetype end = m_i + length;
        int units = 1;
        while (end < limit && units <= m_rows + 1) {
            const char16_t c = m_d[end];
            if (c == u'\n' || c == u'\r')
                break;
            const qsizetype upright = uprightAt(end);
            const qsizetype size = upright > 0 ? upright : unitSize(end, limit);
            const BreakClass next = upright > 0 ? BreakClass::Free : classOf(end, size);
            if (!heldToPrevious(previous, next))
                break;
            previous = next;
            end += size;
            ++units;
        }
        bool lastHangs = previous == BreakClass::Hanging;
        const int room = m_rows - m_top; // in a column of its own
        if (units > room + (lastHangs ? 1 : 0)) {
            end = m_i + length;
            units = 1;
            lastHangs = uprightAt(m_i) == 0 && classOf(m_i, length) == BreakClass::Hanging;
        }
        m_clusterEnd = end;
        const bool fits =
            m_filled >= 0 && (m_filled + units <= m_rows ||
                              (m_filled + units == m_rows + 1 && lastHangs && m_hanging == 0));
        if (!fits)
            m_filled = -1;
    }

    // The length of a unit that is not 縦中横, at `at`, as the walk will take it.
    qsizetype unitSize(qsizetype at, qsizetype limit) const
    {
        const char16_t c = m_d[at];
        qsizetype size = 1;
        if (at < m_runEnd)
            size = std::min<qsizetype>(2, m_runEnd - at);
        else if (isHalfWidthGraphic(c) || isSpaceInRun(at))
            size = std::min<qsizetype>(2, runEndFrom(at, limit) - at);
        else if (QChar::isHighSurrogate(c) && at + 1 < m_n && QChar::isLowSurrogate(m_d[at + 1]))
            size = 2;
        return withMarks(at + size) - at;
    }

    // The length of a 縦中横 note's text beginning at `at`, or 0. Asked with positions that
    // only grow, apart from a cluster's few units ahead.
    qsizetype uprightAt(qsizetype at)
    {
        if (!m_marks)
            return 0;
        const QList<Annotation>& marks = *m_marks;
        while (m_mark < marks.size() && marks[m_mark].start < m_i)
            ++m_mark;
        for (qsizetype k = m_mark; k < marks.size() && marks[k].start <= at; ++k) {
            const Annotation& a = marks[k];
            if (a.start == at && a.kind == Annotation::Upright && at + a.length <= m_n)
                return a.length;
        }
        return 0;
    }

    // The 字下げ and 地付き that begin at or before the current position.
    void applyLayouts()
    {
        const QList<LineLayout>& layouts = *m_layouts;
        while (m_layout < layouts.size() && layouts[m_layout].position <= m_i) {
            const LineLayout& l = layouts[m_layout++];
            if (l.indent >= 0 && m_filled < 0)
                m_top = m_wrap = std::min<int>(l.indent, m_rows - 1);
            if (l.raise >= 0)
                raiseRest(l.raise);
        }
    }

    // Sets the rest of the line against the foot, `raise` cells above it, when it fits in
    // what is left of the column.
    void raiseRest(int raise)
    {
        const qsizetype limit = m_break < m_breaks->size() ? (*m_breaks)[m_break] : m_n;
        int units = 0;
        for (qsizetype j = m_i; j < limit && m_d[j] != u'\n' && m_d[j] != u'\r';) {
            if (++units > m_rows)
                return;
            const qsizetype upright = uprightAt(j);
            j += upright > 0 ? upright : unitSize(j, limit);
        }
        const int target = m_rows - raise - units;
        if (units == 0 || target < 0)
            return;
        if (m_filled < 0) {
            if (target >= m_top)
                m_top = target;
        } else if (target >= m_filled) {
            m_filled = target;
        }
        m_clusterEnd = 0; // placed afresh from here
    }

    template <typename Sink> bool openColumn(Sink& sink, qsizetype at)
    {
        if (m_column < 0 || m_column + 1 >= m_columns || m_pendingBreak) {
            if (!sink.page({at, m_runEnd, m_runKind, 0, qint16(m_top)}))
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

    int m_columns = Columns;
    int m_rows = Rows;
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
    qsizetype m_clusterEnd = 0; // the units before it were placed together
    const QList<LineLayout>* m_layouts = nullptr;
    qsizetype m_layout = 0;
    const QList<Annotation>* m_marks = nullptr;
    qsizetype m_mark = 0;
    int m_top = 0;  // the row the next column of this line begins at
    int m_wrap = 0; // the row the line's later columns begin at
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
