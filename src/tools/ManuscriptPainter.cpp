#include "tools/ManuscriptPainter.h"

#include "text/VerticalOrientation.h"
#include "text/VerticalText.h"
#include "tools/ManuscriptMarks.h"

#include <QPainter>
#include <QVarLengthArray>
#include <algorithm>

namespace {

constexpr qreal StripShare = 0.45;  // the ruby strip, of a cell
constexpr qreal CentreShare = 1.4;  // the centre strip, of a cell
constexpr qreal BodyShare = 0.86;   // a character's em, of a cell
constexpr qreal RubyShare = 0.42;   // a ruby character's em, of a cell
constexpr qreal CaptionShare = 0.5; // the centre strip's text, of a cell

char32_t firstCodePoint(QStringView s)
{
    if (s.isEmpty())
        return 0;
    if (s.size() > 1 && s[0].isHighSurrogate() && s[1].isLowSurrogate())
        return QChar::surrogateToUcs4(s[0], s[1]);
    return s[0].unicode();
}

// Upright characters one em apart, runs of turned ones as a turned line; returns the pen.
qreal drawColumnText(QPainter& painter, const VerticalText& font, QStringView text, qreal x,
                     qreal top)
{
    qreal y = top;
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype j = i;
        const bool upright = standsUpright(firstCodePoint(text.mid(i)));
        while (j < text.size() && standsUpright(firstCodePoint(text.mid(j))) == upright)
            j += text[j].isHighSurrogate() && j + 1 < text.size() ? 2 : 1;
        const QStringView run = text.mid(i, j - i);
        if (upright) {
            for (qsizetype k = 0; k < run.size();) {
                const qsizetype n = run[k].isHighSurrogate() && k + 1 < run.size() ? 2 : 1;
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

ManuscriptPainter::ManuscriptPainter() = default;
ManuscriptPainter::~ManuscriptPainter() = default;

QRectF ManuscriptPainter::Grid::cellRect(int column, int row) const
{
    const qreal columnRight =
        topRight.x() - column * (cell + strip) - (column >= centreAfter ? centre : 0);
    return QRectF(columnRight - strip - cell, topRight.y() + row * cell, cell, cell);
}

QRectF ManuscriptPainter::Grid::rubyRect(int column, int row, int rows) const
{
    const QRectF first = cellRect(column, row);
    return QRectF(first.right(), first.top(), strip, rows * cell);
}

QRectF ManuscriptPainter::Grid::centreRect() const
{
    const qreal right = topRight.x() - centreAfter * (cell + strip);
    return QRectF(right - centre, topRight.y(), centre, rows * cell);
}

QRectF ManuscriptPainter::Grid::frame() const
{
    const qreal width = columns * (cell + strip) + centre;
    return QRectF(topRight.x() - width, topRight.y(), width, rows * cell);
}

ManuscriptPainter::Grid ManuscriptPainter::gridFor(const QRectF& area,
                                                   const ManuscriptFormat& format)
{
    Grid grid;
    grid.columns = std::max(1, format.columns);
    grid.rows = std::max(1, format.rows);
    grid.centreAfter = format == ManuscriptFormat() ? grid.columns / 2 : grid.columns;
    grid.lines = format.grid;
    const int columns = grid.columns, rows = grid.rows;
    // Room around the grid, and one cell below it for hanging punctuation.
    const qreal byWidth = area.width() * 0.94 / (columns * (1 + StripShare) + CentreShare);
    const qreal byHeight = area.height() * 0.88 / (rows + 1);
    grid.cell = std::max<qreal>(1, std::min(byWidth, byHeight));
    grid.strip = grid.cell * StripShare;
    grid.centre = grid.cell * CentreShare;
    const qreal width = columns * (grid.cell + grid.strip) + grid.centre;
    grid.topRight = QPointF(area.center().x() + width / 2,
                            area.top() + (area.height() - (rows + 1) * grid.cell) / 2);
    return grid;
}

void ManuscriptPainter::prepareFonts(qreal cell)
{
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
    painter.setPen(inkColor);
    painter.setBrush(inkColor);
    paintCentre(painter, grid, sheet);
    if (sheet.page) {
        for (const ManuscriptCell& cell : sheet.page->cells)
            paintCell(painter, grid, cell, sheet.text);
        for (const ManuscriptRuby& ruby : sheet.page->rubies)
            paintRuby(painter, grid, ruby);
    }
    painter.restore();
}

void ManuscriptPainter::paintGrid(QPainter& painter, const Grid& grid)
{
    QPen pen(lineColor);
    pen.setWidthF(std::max<qreal>(1, grid.cell / 40));
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    if (grid.lines) {
        QList<QLineF> lines;
        lines.reserve(grid.columns * (grid.rows + 1));
        for (int column = 0; column < grid.columns; ++column) {
            const QRectF top = grid.cellRect(column, 0);
            const qreal bottom = top.top() + grid.rows * grid.cell;
            lines.append(QLineF(top.left(), top.top(), top.left(), bottom));
            lines.append(QLineF(top.right(), top.top(), top.right(), bottom));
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
    const qreal numberTop = strip.bottom() - grid.cell / 2 - m_caption->turnedExtent(number);
    m_caption->drawTurned(painter, number, QPointF(x, numberTop));

    painter.save();
    painter.setClipRect(QRectF(strip.left(), strip.top(), strip.width(),
                               numberTop - strip.top() - grid.cell));
    drawColumnText(painter, *m_caption, sheet.title, x, strip.top() + grid.cell / 2);
    painter.restore();
}

void ManuscriptPainter::paintCell(QPainter& painter, const Grid& grid, const ManuscriptCell& cell,
                                  QStringView text)
{
    if (cell.start < 0 || cell.length <= 0 || cell.start + cell.length > text.size())
        return;
    const QStringView chars = text.mid(cell.start, cell.length);
    const QRectF box = grid.cellRect(cell.column, cell.row);
    const qreal inset = (grid.cell - m_body->pixelSize()) / 2;
    switch (cell.kind) {
    case CellKind::Normal:
    case CellKind::Hanging:
        if (standsUpright(firstCodePoint(chars))) {
            m_body->drawUpright(painter, chars, QPointF(box.center().x(), box.top() + inset));
        } else {
            const qreal extent = m_body->turnedExtent(chars);
            m_body->drawTurned(painter, chars,
                               QPointF(box.center().x(), box.center().y() - extent / 2));
        }
        break;
    case CellKind::DigitPair:
        painter.setFont(m_body->font());
        painter.drawText(box, Qt::AlignCenter, chars.toString());
        break;
    case CellKind::TurnedLatin: {
        const qreal extent = m_body->turnedExtent(chars);
        m_body->drawTurned(painter, chars, QPointF(box.center().x(), box.center().y() - extent / 2));
        break;
    }
    }
    paintCellMarks(painter, box, grid.strip, cell);
}

void ManuscriptPainter::paintRuby(QPainter& painter, const Grid& grid, const ManuscriptRuby& ruby)
{
    const QRectF strip = grid.rubyRect(ruby.column, ruby.row, std::max(1, ruby.rows));
    QVarLengthArray<QStringView, 16> chars;
    const QStringView text(ruby.ruby);
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        chars.append(text.mid(i, n));
        i += n;
    }
    if (chars.isEmpty())
        return;
    // Spread over the base when it is shorter; centred on it, reaching past it, when longer.
    const qreal size = m_ruby->pixelSize();
    const qreal natural = chars.size() * size;
    qreal step = size;
    qreal top = strip.center().y() - natural / 2;
    if (natural < strip.height()) {
        step = strip.height() / chars.size();
        top = strip.top() + (step - size) / 2;
    }
    top = std::max(top, grid.topRight.y());
    for (qsizetype i = 0; i < chars.size(); ++i)
        m_ruby->drawUpright(painter, chars[i], QPointF(strip.center().x(), top + i * step));
}
