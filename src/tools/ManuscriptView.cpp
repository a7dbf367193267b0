#include "tools/ManuscriptView.h"

#include "tools/ManuscriptPages.h"

#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>

ManuscriptView::ManuscriptView(QWidget* parent)
    : QWidget(parent),
      m_paper(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10))
{
    setObjectName(QStringLiteral("PageView"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(300, 220);
}

void ManuscriptView::showPage(std::shared_ptr<ManuscriptPages> pages, int page)
{
    m_pages = std::move(pages);
    m_page = page;
    update();
}

QRectF ManuscriptView::paperRect() const
{
    const QSizeF paper = m_paper.fullRect(QPageLayout::Point).size();
    const QRectF room = QRectF(rect()).adjusted(8, 8, -8, -8);
    const qreal scale =
        std::min(room.width() / paper.width(), room.height() / paper.height());
    QRectF r(0, 0, paper.width() * scale, paper.height() * scale);
    r.moveCenter(room.center());
    return r;
}

void ManuscriptView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    const QRectF paper = paperRect();
    painter.fillRect(paper, Qt::white);
    if (!m_pages)
        return;
    // The printable part of the paper, as the print job gets it.
    const QRectF full = m_paper.fullRect(QPageLayout::Point);
    const QRectF paint = m_paper.paintRect(QPageLayout::Point);
    const qreal scale = paper.width() / full.width();
    const QRectF area(paper.left() + paint.left() * scale, paper.top() + paint.top() * scale,
                      paint.width() * scale, paint.height() * scale);
    m_pages->paintPage(painter, m_page, area);
}

void ManuscriptView::keyPressEvent(QKeyEvent* event)
{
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
    // One notch (120) a page; smooth wheels add up to it. Down is onwards.
    m_wheel += event->angleDelta().y();
    const int steps = m_wheel / 120;
    m_wheel -= steps * 120;
    if (steps != 0)
        Q_EMIT pageStep(-steps);
    event->accept();
}
