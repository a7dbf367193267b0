/*
 * Turns a sheet into positioned marks and draws them over a grid. paint() derives a Grid from the
 * area and the format, sets up the fonts for its cell size, draws the lines and the centre strip,
 * and then draws the list that marks() returns. Every position comes from the Grid, whose columns
 * count from the right and whose sizes are all shares of one cell. The three fonts are shared
 * state that must match the grid's cell before anything is measured or drawn, so both paint() and
 * marks() prepare them.
 */
#include "tools/ManuscriptPainter.h"

#include "text/TextLayer.h"
#include "text/VerticalText.h"
#include "tools/ManuscriptMarks.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

constexpr qreal StripShare = 0.5;   // the ruby strip, of a cell
constexpr qreal CentreShare = 1.4;  // the centre strip, of a cell
constexpr qreal BodyShare = 0.86;   // a character's em, of a cell
constexpr qreal RubyShare = 0.46;   // a ruby character's em, of a cell
constexpr qreal CaptionShare = 0.5; // the centre strip's text, of a cell

// Gives 0 for empty text; half of a surrogate pair standing alone is returned as its own value.
char32_t firstCodePoint(QStringView s)
{
    if (s.isEmpty())
        return 0;
    if (s.size() > 1 && s[0].isHighSurrogate() && s[1].isLowSurrogate())
        return QChar::surrogateToUcs4(s[0], s[1]);
    return s[0].unicode();
}

// i must lie inside s. A surrogate without its partner counts as one unit, so loops that step by
// this length still move on.
qsizetype codePointLength(QStringView s, qsizetype i)
{
    return s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate() ? 2 : 1;
}

// Upright characters one em apart, runs of turned ones as a turned line; returns the pen.
qreal drawColumnText(QPainter& painter, const VerticalText& font, QStringView text, qreal x,
                     qreal top)
{
    qreal y = top;
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype j = i;
        const bool turned = font.turns(firstCodePoint(text.mid(i)));
        // The first character always matches its own turned value, so a run holds at least one
        // character and the outer loop ends.
        while (j < text.size() && font.turns(firstCodePoint(text.mid(j))) == turned)
            j += codePointLength(text, j);
        const QStringView run = text.mid(i, j - i);
        if (!turned) {
            for (qsizetype k = 0; k < run.size();) {
                const qsizetype n = codePointLength(run, k);
                font.drawUpright(painter, run.mid(k, n), QPointF(x, y));
                y += font.pixelSize();
                k += n;
            }
        } else {
            font.drawTurned(painter, run, QPointF(x, y));
            y += font.turnedExtent(run);
        }
        i = j;
    }
    return y;
}

} // namespace

// Constructor and destructor are defined here because the header only declares VerticalText, and
// unique_ptr needs the whole type to delete it.
ManuscriptPainter::ManuscriptPainter() = default;
ManuscriptPainter::~ManuscriptPainter() = default;

QRectF ManuscriptPainter::Grid::cellRect(int column, int row) const
{
    // With cell 20, strip 10, centre 28, the right edge at 1000 and the centre after 10 columns,
    // column 0 ends at 1000 and its cells span 970 to 990. Column 10 ends at 1000 - 300 - 28 =
    // 672, as it also has to clear the centre strip.
    const qreal columnRight =
        topRight.x() - column * (cell + strip) - (column >= centreAfter ? centre : 0);
    return QRectF(columnRight - strip - cell, topRight.y() + row * cell, cell, cell);
}

// The strip beside a run of cells, starting at row and going down over the given number of rows.
QRectF ManuscriptPainter::Grid::rubyRect(int column, int row, int rows) const
{
    const QRectF first = cellRect(column, row);
    return QRectF(first.right(), first.top(), strip, rows * cell);
}

QRectF ManuscriptPainter::Grid::centreRect() const
{
    // When centreAfter equals the number of columns, this puts the strip at the far left of the
    // frame.
    const qreal right = topRight.x() - centreAfter * (cell + strip);
    return QRectF(right - centre, topRight.y(), centre, rows * cell);
}

QRectF ManuscriptPainter::Grid::frame() const
{
    const qreal width = columns * (cell + strip) + centre;
    return QRectF(topRight.x() - width, topRight.y(), width, rows * cell);
}

QPoint ManuscriptPainter::Grid::cellAt(QPointF point) const
{
    // A grid without a size would otherwise divide by zero below. The early return also covers
    // points above the grid, which the cast to int could round up into row 0.
    if (cell <= 0 || point.y() < topRight.y())
        return QPoint(-1, -1);
    // The row has no upper limit: a point in the space below the grid gives a row of grid.rows or
    // more.
    const int row = int((point.y() - topRight.y()) / cell);
    for (int column = 0; column < columns; ++column) {
        const QRectF c = cellRect(column, 0);
        // A column's ruby strip belongs to it.
        if (point.x() >= c.left() && point.x() < c.right() + strip)
            return QPoint(column, row);
    }
    // Points in the centre strip end here too, because no column claims them.
    return QPoint(-1, -1);
}

ManuscriptPainter::Grid ManuscriptPainter::gridFor(const QRectF& area,
                                                   const ManuscriptFormat& format)
{
    Grid grid;
    grid.columns = std::max(1, format.columns);
    grid.rows = std::max(1, format.rows);
    // Only a format equal to the default one has the strip in the middle.
    grid.centreAfter = format == ManuscriptFormat() ? grid.columns / 2 : grid.columns;
    grid.lines = format.grid;
    const int columns = grid.columns, rows = grid.rows;
    // Room around the grid, and one cell below it for hanging punctuation.
    const qreal byWidth = area.width() * 0.94 / (columns * (1 + StripShare) + CentreShare);
    // Both limits are the usable length divided by the cells it must hold. For 20 columns the
    // width holds 20 x 1.5 + 1.4 = 31.4 cells, so an area 1000 wide allows about 29.9 pixels a
    // cell.
    const qreal byHeight = area.height() * 0.88 / (rows + 1);
    // The smaller limit wins, so the sheet fits both ways; below one pixel a cell does not shrink
    // further.
    grid.cell = std::max<qreal>(1, std::min(byWidth, byHeight));
    grid.strip = grid.cell * StripShare;
    grid.centre = grid.cell * CentreShare;
    const qreal width = columns * (grid.cell + grid.strip) + grid.centre;
    // The centred height includes the spare row, so the grid itself sits half a cell above the
    // middle.
    grid.topRight = QPointF(area.center().x() + width / 2,
                            area.top() + (area.height() - (rows + 1) * grid.cell) / 2);
    return grid;
}

void ManuscriptPainter::prepareFonts(qreal cell)
{
    // m_body stands for all three fonts, as they are made together. The tolerance avoids
    // rebuilding them for rounding differences, so repeated calls for one sheet cost little.
    if (m_body && qAbs(cell - m_fontCell) < 0.01)
        return;
    m_fontCell = cell;
    const QFont mincho = VerticalText::minchoFont();
    m_body = std::make_unique<VerticalText>(mincho, cell * BodyShare);
    m_ruby = std::make_unique<VerticalText>(mincho, cell * RubyShare);
    m_caption = std::make_unique<VerticalText>(mincho, cell * CaptionShare);
}

void ManuscriptPainter::paint(QPainter& painter, const QRectF& area, const Sheet& sheet)
{
    const Grid grid = gridFor(area, sheet.format);
    prepareFonts(grid.cell);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintGrid(painter, grid);
    // The mark shapes take their colour from the brush, so both pen and brush are set after the
    // grid has used its own.
    painter.setPen(inkColor);
    painter.setBrush(inkColor);
    paintCentre(painter, grid, sheet);
    const QList<Mark> all = marks(grid, sheet);
    for (const Mark& mark : all)
        paintMark(painter, mark);
    // Glyphs drawn as outlines carry no characters, so the text is added separately for such
    // painters.
    if (VerticalText::drawsOutlines(painter))
        paintTextLayer(painter, grid, all);
    painter.restore();
}

QList<ManuscriptPainter::Mark> ManuscriptPainter::marks(const Grid& grid, const Sheet& sheet)
{
    // Callers may ask for marks without painting, and the boxes below are measured with these
    // fonts.
    prepareFonts(grid.cell);
    QList<Mark> out;
    if (!sheet.page)
        return out;
    for (const ManuscriptCell& cell : sheet.page->cells)
        addCellMarks(out, grid, cell, sheet.text);
    addRubyMarks(out, grid, *sheet.page, sheet.text);
    return out;
}

void ManuscriptPainter::paintGrid(QPainter& painter, const Grid& grid)
{
    QPen pen(lineColor);
    pen.setWidthF(std::max<qreal>(1, grid.cell / 40));
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    if (grid.lines) {
        QList<QLineF> lines;
        // Each column adds two uprights and rows - 1 rungs, which makes rows + 1 lines: 420 for 20
        // x 20.
        lines.reserve(grid.columns * (grid.rows + 1));
        for (int column = 0; column < grid.columns; ++column) {
            const QRectF top = grid.cellRect(column, 0);
            const qreal bottom = top.top() + grid.rows * grid.cell;
            lines.append(QLineF(top.left(), top.top(), top.left(), bottom));
            lines.append(QLineF(top.right(), top.top(), top.right(), bottom));
            // The top and bottom edges are left out because the frame covers them.
            for (int row = 1; row < grid.rows; ++row) {
                const qreal y = top.top() + row * grid.cell;
                lines.append(QLineF(top.left(), y, top.right(), y));
            }
        }
        painter.drawLines(lines);
    }
    pen.setWidthF(pen.widthF() * 2);
    painter.setPen(pen);
    painter.drawRect(grid.frame());
}

void ManuscriptPainter::paintCentre(QPainter& painter, const Grid& grid, const Sheet& sheet)
{
    const QRectF strip = grid.centreRect();
    const qreal x = strip.center().x();
    // While the text is still being read the count is not known yet.
    const QString number = sheet.count > 0
                               ? QStringLiteral("%1 / %2").arg(sheet.number).arg(sheet.count)
                               : QString::number(sheet.number);
    // The number is placed first, ending half a cell above the strip's bottom, since the title
    // gets whatever height is left.
    const qreal numberTop = strip.bottom() - grid.cell / 2 - m_caption->turnedExtent(number);
    m_caption->drawTurned(painter, number, QPointF(x, numberTop));

    // A long title is cut off one cell above the number instead of running into it.
    painter.save();
    painter.setClipRect(QRectF(strip.left(), strip.top(), strip.width(),
                               numberTop - strip.top() - grid.cell));
    drawColumnText(painter, *m_caption, sheet.title, x, strip.top() + grid.cell / 2);
    painter.restore();
}

void ManuscriptPainter::addCellMarks(QList<Mark>& out, const Grid& grid,
                                     const ManuscriptCell& cell, QStringView text)
{
    // Skips cells that hold no character or point outside the text, so the view below stays within
    // range.
    if (cell.start < 0 || cell.length <= 0 || cell.start + cell.length > text.size())
        return;
    const QStringView chars = text.mid(cell.start, cell.length);
    const QRectF box = grid.cellRect(cell.column, cell.row);
    const qreal em = m_body->pixelSize();
    Mark m;
    m.text = chars.toString();
    m.size = em;
    m.column = cell.column;
    m.row = cell.row;
    m.start = cell.start;
    const QRectF emBox(box.center().x() - em / 2, box.center().y() - em / 2, em, em);
    const char32_t first = firstCodePoint(chars);
    // Tested before the turned case, so that a pair of digits stands side by side in its cell
    // whatever the font says about turning digits.
    if (cell.kind == CellKind::DigitPair) {
        m.form = Mark::Across;
        m.box = box;
    } else if (cell.kind == CellKind::TurnedLatin || m_body->turns(first)) {
        m.form = Mark::Turned;
        // A turned run is as long as its text, so its box is centred on the cell and may be taller
        // or shorter than one em.
        const qreal extent = m_body->turnedExtent(chars);
        m.box = QRectF(emBox.left(), box.center().y() - extent / 2, em, extent);
    } else if (!m_body->hasGlyph(first)) {
        // The same box on screen and on paper, where a font's own would differ.
        m.kind = Mark::Missing;
        m.box = emBox;
    } else {
        m.box = emBox;
    }
    out.append(m);
    // A cell marked without a kind has the plain 傍点 (the sesame).
    const MarkStyle right =
        !cell.dots ? MarkStyle::None : cell.mark == MarkStyle::None ? MarkStyle::Sesame : cell.mark;
    // On the right in the ruby strip; on the left in the strip of the column beside.
    const auto addMark = [&](MarkStyle style, qreal x, bool left) {
        if (style == MarkStyle::None)
            return;
        Mark dot;
        dot.kind = Mark::Dot;
        dot.style = style;
        dot.left = left;
        dot.column = cell.column;
        dot.row = cell.row;
        dot.size = grid.cell;
        const qreal r = grid.cell * 0.1;
        // A line's box takes the full height of the cell so that marks in consecutive cells join;
        // a dot's box is a square a fifth of the cell wide.
        dot.box = isLineMark(style) ? QRectF(x - r, box.top(), 2 * r, box.height())
                                    : QRectF(x - r, box.center().y() - r, 2 * r, 2 * r);
        out.append(dot);
    };
    // Lines stay close to the characters and dots sit in the middle of the strip: with a strip of
    // 10, a line is 2 from the cell and a dot 5.
    addMark(right, isLineMark(right) ? box.right() + grid.strip * 0.2 : box.right() + grid.strip / 2,
            false);
    // On the left a dot is only 3 away with the same strip, which keeps it nearer to its own cell
    // than to the column beside.
    addMark(cell.leftMark,
            isLineMark(cell.leftMark) ? box.left() - grid.strip * 0.2 : box.left() - grid.strip * 0.3,
            true);
}

void ManuscriptPainter::paintMark(QPainter& painter, const Mark& mark)
{
    switch (mark.kind) {
    case Mark::Dot:
        paintMarkShape(painter, mark.style, mark.box, mark.size);
        return;
    case Mark::Missing: {
        painter.save();
        QPen pen(inkColor);
        pen.setWidthF(std::max<qreal>(0.5, mark.size / 20));
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The box is drawn narrower than the em by 12% on each side and 6% at top and bottom,
        // which leaves a gap between neighbours.
        const qreal inset = mark.size * 0.12;
        painter.drawRect(mark.box.adjusted(inset, inset / 2, -inset, -inset / 2));
        painter.restore();
        return;
    }
    case Mark::Ruby:
        painter.save();
        // A ruby may be set smaller than m_ruby, so the painter is scaled instead of making
        // another font. Moving the origin to the top centre first keeps that point fixed: a size
        // of 6 with a 10 pixel font draws at 0.6 from the same top.
        painter.translate(mark.box.center().x(), mark.box.top());
        painter.scale(mark.size / m_ruby->pixelSize(), mark.size / m_ruby->pixelSize());
        m_ruby->drawUpright(painter, mark.text, QPointF(0, 0));
        painter.restore();
        return;
    case Mark::Character:
        // Characters alone go on to the second switch, where the form decides how they are drawn.
        break;
    }
    switch (mark.form) {
    case Mark::Upright:
        m_body->drawUpright(painter, mark.text, QPointF(mark.box.center().x(), mark.box.top()));
        break;
    case Mark::Turned:
        m_body->drawTurned(painter, mark.text, QPointF(mark.box.center().x(), mark.box.top()));
        break;
    case Mark::Across: {
        const QFontMetricsF metrics(m_body->font());
        // Centres the text both ways. With ascent 16 and descent 4 the baseline lies 6 below the
        // middle, so the text reaches 10 above and 10 below it.
        const QPointF start(mark.box.center().x() - metrics.horizontalAdvance(mark.text) / 2,
                            mark.box.center().y() + (metrics.ascent() - metrics.descent()) / 2);
        if (VerticalText::drawsOutlines(painter)) {
            QPainterPath path;
            path.addText(start, m_body->font(), mark.text);
            painter.fillPath(path, inkColor);
        } else {
            painter.setFont(m_body->font());
            painter.drawText(start, mark.text);
        }
        break;
    }
    }
}

void ManuscriptPainter::paintTextLayer(QPainter& painter, const Grid& grid,
                                       const QList<Mark>& marks)
{
    for (const Mark& mark : marks) {
        // Rubies and dots stay out of the layer, so the text taken from it is the body text alone.
        // Characters drawn as an empty box are kept, since their text is still known.
        if (mark.kind != Mark::Character && mark.kind != Mark::Missing)
            continue;
        const QRectF cell = grid.cellRect(mark.column, mark.row);
        // The cell's height is shared among the units of its text, so two digits in a cell of 20
        // advance 10 each; the minimum of 1 guards against dividing by zero.
        const qreal advance = grid.cell / std::max<qsizetype>(1, mark.text.size());
        TextLayer::drawDown(painter, mark.text, QPointF(cell.center().x(), cell.top()), advance,
                            grid.cell);
    }
}
