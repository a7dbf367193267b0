#pragma once

#include "text/AozoraText.h"
#include "text/ManuscriptLayout.h"

#include <QRegularExpression>
#include <QStringView>

// The paper rules written out the long way, independently of the layout, for the tests to
// hold it against.

struct PlacedCell
{
    int page, column, row;
    qsizetype start, length;
    CellKind kind;
};

// JLREQ's classes, as listed there (full-width forms; CP932's ～ and ―): O opening (cl-01),
// H hanging (、。，．」』）］), C other line-start prohibited (cl-02..05, cl-09), I inseparable
// (cl-08), F anything else, and every half-width run.
inline char16_t referenceClass(QStringView text, const PlacedCell& u)
{
    if (u.kind != CellKind::Normal || u.length != 1)
        return u'F';
    const QChar c = text[u.start];
    if (QStringView(u"、。，．」』）］").contains(c))
        return u'H';
    if (QStringView(u"’”〕｝〉》】⦆〙〗»〟｣‐〜～゠–！？‼⁇⁈⁉・：；･｡､ヽヾゝゞ々〻").contains(c))
        return u'C';
    if (QStringView(u"‘“（〔［｛〈《「『【⦅〘〖〝｢«").contains(c))
        return u'O';
    if (QStringView(u"—―…‥〳〴〵").contains(c))
        return u'I';
    return u'F';
}

// Whether no column may end between two units.
inline bool heldTogether(char16_t before, char16_t after)
{
    return after == u'H' || after == u'C' || before == u'O' || (before == u'I' && after == u'I');
}

// The text cut into lines, lines cut at page breaks, pieces into units, units into groups no
// column end may part, groups into columns, columns into pages.
inline QList<PlacedCell> modelLayout(const AozoraText& parsed, int* pageCount,
                                     ManuscriptFormat format = {})
{
    const QString& text = parsed.text;
    const auto classOf = [&](const PlacedCell& u) { return referenceClass(text, u); };
    struct Line
    {
        qsizetype start, end;
    };
    QList<Line> lines;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        lines.append({start, end});
        start = end;
        if (start < text.size())
            start += text.mid(start, 2) == u"\r\n"_qs ? 2 : 1;
    }
    struct Column
    {
        bool breakBefore = false;
        QList<PlacedCell> cells;
    };
    QList<Column> columns;
    bool pendingBreak = false;
    const QRegularExpression run(u"\\G[!-~]+(?: [!-~]+)*"_qs);
    const int rows = format.rows;
    int upright = 0;
    bool hung = false;
    for (const Line& line : lines) {
        QList<qsizetype> cuts{line.start};
        for (qsizetype b : parsed.pageBreaks)
            if (b > line.start && b <= line.end)
                cuts.append(b);
        cuts.append(line.end);
        if (parsed.pageBreaks.contains(line.start))
            pendingBreak = true;
        bool lineHasCells = false;
        // The parser's word on which lines are indented (字下げ); where cells go is ours.
        int indent = 0;
        for (const LineLayout& l : parsed.layouts)
            if (l.position == line.start && l.indent >= 0)
                indent = std::min<int>(l.indent, rows - 1);
        for (qsizetype k = 0; k + 1 < cuts.size(); ++k) {
            if (k > 0)
                pendingBreak = true;
            const QString piece = text.mid(cuts[k], cuts[k + 1] - cuts[k]);
            QList<PlacedCell> units;
            for (qsizetype j = 0; j < piece.size();) {
                const QRegularExpressionMatch m = run.match(piece, j);
                if (m.hasMatch()) {
                    // Stretches of digits, of ! and ?, and of the rest; the first two upright.
                    const QString r = m.captured();
                    auto kindOf = [](QChar c) {
                        return (c >= u'0' && c <= u'9') ? 0 : (c == u'!' || c == u'?') ? 1 : 2;
                    };
                    for (qsizetype a = 0; a < r.size();) {
                        qsizetype b = a;
                        while (b < r.size() && kindOf(r[b]) == kindOf(r[a]))
                            ++b;
                        const CellKind kind =
                            kindOf(r[a]) == 2 ? CellKind::TurnedLatin : CellKind::DigitPair;
                        for (qsizetype u = a; u < b; u += 2)
                            units.append(
                                {0, 0, 0, cuts[k] + j + u, qMin<qsizetype>(2, b - u), kind});
                        a = b;
                    }
                } else {
                    const qsizetype len = piece[j].isHighSurrogate() && j + 1 < piece.size() &&
                                                  piece[j + 1].isLowSurrogate()
                                              ? 2
                                              : 1;
                    units.append({0, 0, 0, cuts[k] + j, len, CellKind::Normal});
                }
                j = units.last().start + units.last().length - cuts[k];
            }
            // The piece cut where a column may end, then each group as long as a column holds
            // (with one hanging mark), splitting off single units from the front of a longer one.
            const auto hangs = [&](const PlacedCell& u) { return classOf(u) == u'H'; };
            QList<QList<PlacedCell>> groups;
            for (qsizetype u = 0; u < units.size(); ++u) {
                if (u == 0 || !heldTogether(classOf(units[u - 1]), classOf(units[u])))
                    groups.append(QList<PlacedCell>());
                groups.last().append(units[u]);
            }
            QList<QList<PlacedCell>> placed;
            for (QList<PlacedCell> g : groups) {
                while (g.size() > rows - indent + (hangs(g.last()) ? 1 : 0))
                    placed.append(QList<PlacedCell>{g.takeFirst()});
                placed.append(g);
            }
            bool newColumn = true;
            for (const QList<PlacedCell>& g : placed) {
                const qsizetype n = g.size();
                const bool fits =
                    !newColumn && (upright + n <= rows ||
                                   (upright + n == rows + 1 && hangs(g.last()) && !hung));
                if (!fits) {
                    columns.append(Column{pendingBreak, {}});
                    pendingBreak = false;
                    newColumn = false;
                    upright = indent;
                    hung = false;
                }
                for (PlacedCell u : g) {
                    u.row = upright;
                    if (upright < rows) {
                        ++upright;
                    } else {
                        u.kind = CellKind::Hanging;
                        hung = true;
                    }
                    columns.last().cells.append(u);
                    lineHasCells = true;
                }
            }
        }
        if (!lineHasCells) {
            columns.append(Column{pendingBreak, {}});
            pendingBreak = false;
        }
    }
    QList<PlacedCell> cells;
    int page = -1, column = format.columns;
    for (const Column& c : columns) {
        if (column == format.columns || (c.breakBefore && column > 0)) {
            ++page;
            column = 0;
        }
        for (PlacedCell cell : c.cells) {
            cell.page = page;
            cell.column = column;
            cells.append(cell);
        }
        ++column;
    }
    *pageCount = page + 1;
    return cells;
}

