#include "tools/ManuscriptMarks.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

// A mark of the 傍点 kinds centred at c, r its half size; drawn as shapes rather than as
// glyphs, so that every kind looks the same whatever fonts are installed.
void paintDot(QPainter& painter, MarkStyle style, QPointF c, qreal r)
{
    const QBrush ink = painter.brush();
    const QPen pen(ink.color(), std::max<qreal>(0.5, r / 3));
    painter.setPen(pen);
    const auto triangle = [&] {
        QPolygonF p;
        p << QPointF(c.x(), c.y() - r) << QPointF(c.x() + r, c.y() + r * 0.8)
          << QPointF(c.x() - r, c.y() + r * 0.8);
        return p;
    };
    switch (style) {
    case MarkStyle::Sesame:
    case MarkStyle::WhiteSesame: {
        // ﹅: a drop leaning from the upper right to the lower left.
        QPainterPath drop;
        drop.moveTo(c.x() + r * 0.7, c.y() - r);
        drop.quadTo(c.x() + r, c.y() + r * 0.2, c.x() - r * 0.5, c.y() + r);
        drop.quadTo(c.x() - r * 0.1, c.y() - r * 0.2, c.x() + r * 0.7, c.y() - r);
        painter.setBrush(style == MarkStyle::Sesame ? ink : QBrush(Qt::NoBrush));
        painter.drawPath(drop);
        break;
    }
    case MarkStyle::Dot:
    case MarkStyle::WhiteDot:
        painter.setBrush(style == MarkStyle::Dot ? ink : QBrush(Qt::NoBrush));
        painter.drawEllipse(c, r * 0.8, r * 0.8);
        break;
    case MarkStyle::BlackTriangle:
    case MarkStyle::WhiteTriangle:
        painter.setBrush(style == MarkStyle::BlackTriangle ? ink : QBrush(Qt::NoBrush));
        painter.drawPolygon(triangle());
        break;
    case MarkStyle::DoubleCircle:
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(c, r, r);
        painter.drawEllipse(c, r * 0.5, r * 0.5);
        break;
    case MarkStyle::Bullseye:
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(c, r, r);
        painter.setBrush(ink);
        painter.drawEllipse(c, r * 0.45, r * 0.45);
        break;
    case MarkStyle::Cross:
        painter.drawLine(QPointF(c.x() - r, c.y() - r), QPointF(c.x() + r, c.y() + r));
        painter.drawLine(QPointF(c.x() - r, c.y() + r), QPointF(c.x() + r, c.y() - r));
        break;
    default:
        break;
    }
}

// A 傍線 along the cell's side at x, from top to bottom (cells of one mark join up).
void paintLine(QPainter& painter, MarkStyle style, qreal x, qreal top, qreal bottom, qreal unit)
{
    // Flat ends: the marks of the cells above and below meet without running past them.
    QPen pen(painter.brush().color(), std::max<qreal>(0.5, unit / 8), Qt::SolidLine, Qt::FlatCap);
    switch (style) {
    case MarkStyle::ChainLine:
        pen.setStyle(Qt::DashDotLine);
        break;
    case MarkStyle::DashedLine:
        pen.setStyle(Qt::DashLine);
        break;
    default:
        break;
    }
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    if (style == MarkStyle::WavyLine) {
        QPainterPath wave(QPointF(x, top));
        const qreal step = unit / 2;
        int k = 0;
        for (qreal y = top; y < bottom - 0.01; y += step, ++k)
            wave.quadTo(QPointF(x + ((k % 2) ? -unit / 4 : unit / 4), y + step / 2),
                        QPointF(x, std::min(bottom, y + step)));
        painter.drawPath(wave);
        return;
    }
    painter.drawLine(QPointF(x, top), QPointF(x, bottom));
    if (style == MarkStyle::DoubleLine)
        painter.drawLine(QPointF(x + unit / 5, top), QPointF(x + unit / 5, bottom));
}

bool isLine(MarkStyle style)
{
    return style >= MarkStyle::Line;
}

} // namespace

bool isLineMark(MarkStyle style)
{
    return isLine(style);
}

void paintMarkShape(QPainter& painter, MarkStyle style, const QRectF& where, qreal unit)
{
    if (style == MarkStyle::None)
        return;
    painter.save();
    if (isLine(style))
        paintLine(painter, style, where.center().x(), where.top(), where.bottom(), unit);
    else
        paintDot(painter, style, where.center(), where.width() / 2);
    painter.restore();
}
