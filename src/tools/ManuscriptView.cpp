/*
 * Draws one sheet on a white paper and turns keys, wheel and mouse into zoom, pan and signals. The
 * geometry is worked out anew on demand: fittedPaper gives the paper at zoom 1, paperRect applies
 * m_zoom and m_pan to it, and sheetArea cuts out the printable part. Painting and sourceAt both
 * start from sheetArea, so a click is looked up where the sheet was drawn. After a change of
 * m_zoom or m_pan, keepPaperInView has to run before the repaint.
 */
#include "tools/ManuscriptView.h"

#include "tools/ManuscriptPages.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

ManuscriptView::ManuscriptView(QWidget* parent)
    : QWidget(parent),
      m_paper(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10))
{
    setObjectName(QStringLiteral("PageView"));
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background, so paintEvent must fill the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(300, 220);
}

// Zoom and pan carry over to the new page.
void ManuscriptView::showPage(std::shared_ptr<ManuscriptPages> pages, int page)
{
    m_pages = std::move(pages);
    m_page = page;
    update();
}

QRectF ManuscriptView::fittedPaper() const
{
    const QSizeF paper = m_paper.fullRect(QPageLayout::Point).size();
    const QRectF room = QRectF(rect()).adjusted(8, 8, -8, -8);
    // The smaller ratio lets both sides fit: a 616 x 436 view leaves 600 x 420, and A4 landscape,
    // about 842 x 595 points, takes min(0.713, 0.706).
    const qreal scale =
        std::min(room.width() / paper.width(), room.height() / paper.height());
    QRectF r(0, 0, paper.width() * scale, paper.height() * scale);
    r.moveCenter(room.center());
    return r;
}

QRectF ManuscriptView::paperRect() const
{
    const QRectF fitted = fittedPaper();
    QRectF r(0, 0, fitted.width() * m_zoom, fitted.height() * m_zoom);
    r.moveCenter(fitted.center() + m_pan);
    return r;
}

QRectF ManuscriptView::sheetArea() const
{
    const QRectF paper = paperRect();
    const QRectF full = m_paper.fullRect(QPageLayout::Point);
    const QRectF paint = m_paper.paintRect(QPageLayout::Point);
    const qreal scale = paper.width() / full.width();
    return QRectF(paper.left() + paint.left() * scale, paper.top() + paint.top() * scale,
                  paint.width() * scale, paint.height() * scale);
}

void ManuscriptView::setZoom(qreal zoom)
{
    zoom = std::clamp<qreal>(zoom, 1, MaxZoom);
    if (qFuzzyCompare(zoom, m_zoom))
        return;
    // Scaling the pan keeps the same spot of the paper at the view's centre: 30 at zoom 1.5
    // becomes 40 at zoom 2.
    m_pan *= zoom / m_zoom;
    m_zoom = zoom;
    keepPaperInView();
    update();
    Q_EMIT zoomChanged(m_zoom);
}

// The paper is moved no further than its edge reaching the view's.
void ManuscriptView::keepPaperInView()
{
    const QRectF fitted = fittedPaper();
    // Half the overhang: 600 wide at zoom 2 in a 616 view gives 292. A paper narrower than the
    // view gives 0, which centres it.
    const qreal dx = std::max<qreal>(0, (fitted.width() * m_zoom - width()) / 2);
    const qreal dy = std::max<qreal>(0, (fitted.height() * m_zoom - height()) / 2);
    m_pan = QPointF(std::clamp(m_pan.x(), -dx, dx), std::clamp(m_pan.y(), -dy, dy));
}

void ManuscriptView::zoomBy(int steps, QPointF at)
{
    const QRectF before = paperRect();
    // Taken before setZoom, as a fraction of the paper, so it still names the same spot at the new
    // size.
    const QPointF share((at.x() - before.left()) / before.width(),
                        (at.y() - before.top()) / before.height());
    const qreal old = m_zoom;
    setZoom(m_zoom * std::pow(ZoomStep, steps));
    if (qFuzzyCompare(old, m_zoom))
        return;
    // The point under the mouse stays where it was.
    const QRectF after = paperRect();
    m_pan += at - QPointF(after.left() + share.x() * after.width(),
                          after.top() + share.y() * after.height());
    // The edge limit wins over the fixed point, so near an edge the spot may shift.
    keepPaperInView();
    update();
}

void ManuscriptView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    painter.fillRect(paperRect(), Qt::white);
    if (!m_pages)
        return;
    // The printable part of the paper, as the print job gets it.
    m_pages->paintPage(painter, m_page, sheetArea());
}

qsizetype ManuscriptView::sourceAt(QPointF point) const
{
    if (!m_pages)
        return -1;
    const ManuscriptPainter::Grid grid = ManuscriptPainter::gridFor(sheetArea(), m_pages->format());
    const QPoint cell = grid.cellAt(point);
    if (cell.x() < 0)
        return -1;
    return m_pages->sourceAt(m_page, cell.x(), cell.y());
}

void ManuscriptView::keyPressEvent(QKeyEvent* event)
{
    // Other keys with Ctrl fall through, so Ctrl + PageDown still asks for a page.
    if (event->modifiers() & Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            zoomBy(1, rect().center());
            return;
        case Qt::Key_Minus:
            zoomBy(-1, rect().center());
            return;
        case Qt::Key_0:
            setZoom(1);
            return;
        default:
            break;
        }
    }
    switch (event->key()) {
    case Qt::Key_PageDown:
        Q_EMIT pageStep(1);
        return;
    case Qt::Key_PageUp:
        Q_EMIT pageStep(-1);
        return;
    case Qt::Key_Home:
        Q_EMIT pageJump(false);
        return;
    case Qt::Key_End:
        Q_EMIT pageJump(true);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void ManuscriptView::wheelEvent(QWheelEvent* event)
{
    // One notch (120) a page or a zoom step; smooth wheels add up to it. Down is onwards.
    event->accept();
    if (event->modifiers() & Qt::ControlModifier) {
        m_zoomWheel += event->angleDelta().y();
        const int steps = m_zoomWheel / 120;
        m_zoomWheel -= steps * 120;
        if (steps != 0)
            zoomBy(steps, event->position());
        return;
    }
    m_wheel += event->angleDelta().y();
    // Division truncates towards zero and the rest keeps its sign: three turns of -50 give one
    // step onwards and leave -30.
    const int steps = m_wheel / 120;
    m_wheel -= steps * 120;
    if (steps != 0)
        Q_EMIT pageStep(-steps);
}

void ManuscriptView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    m_dragged = false;
    m_pressAt = event->position();
    m_panAtPress = m_pan;
}

void ManuscriptView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed)
        return;
    const QPointF moved = event->position() - m_pressAt;
    // Under 4 pixels it is still a click; once m_dragged is set, moving back doesn't undo it.
    if (!m_dragged && moved.manhattanLength() < 4)
        return;
    m_dragged = true;
    // Counted from the press, not the last move, so clamping at an edge loses nothing when the
    // mouse returns.
    m_pan = m_panAtPress + moved;
    keepPaperInView();
    update();
}

void ManuscriptView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    if (m_dragged)
        return;
    const qsizetype source = sourceAt(event->position());
    if (source >= 0)
        Q_EMIT characterClicked(source);
}
