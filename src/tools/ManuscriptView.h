#pragma once

#include <QPageLayout>
#include <QWidget>
#include <memory>

class ManuscriptPages;

// Shows one sheet on a paper of the print's proportions. PageUp/PageDown and the wheel ask
// for the next or previous sheet; the window decides. Ctrl + wheel and Ctrl + plus / minus
// zoom (Ctrl + 0 fits the paper again); a zoomed paper is moved by dragging it. A click on a
// character's cell says where that character stands in the source.
class ManuscriptView : public QWidget
{
    Q_OBJECT
public:
    explicit ManuscriptView(QWidget* parent = nullptr);

    void showPage(std::shared_ptr<ManuscriptPages> pages, int page);
    void setPaper(const QPageLayout& layout) { m_paper = layout; update(); }
    // Where the paper lies in the widget.
    QRectF paperRect() const;
    // The printable part of the paper, where the sheet is drawn.
    QRectF sheetArea() const;

    // 1 fits the paper into the view; up to MaxZoom.
    qreal zoom() const { return m_zoom; }
    void setZoom(qreal zoom);
    static constexpr qreal MaxZoom = 4;
    static constexpr qreal ZoomStep = 1.25;

    // The source position of the character drawn at a point of the view; -1 for none.
    qsizetype sourceAt(QPointF point) const;

Q_SIGNALS:
    void pageStep(int delta);
    void pageJump(bool toEnd);
    void zoomChanged(qreal zoom);
    void characterClicked(qsizetype sourcePosition);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF fittedPaper() const;
    void zoomBy(int steps, QPointF at);
    void keepPaperInView();

    std::shared_ptr<ManuscriptPages> m_pages;
    int m_page = 0;
    QPageLayout m_paper;
    int m_wheel = 0; // eighths of a degree not yet turned into pages
    int m_zoomWheel = 0;
    qreal m_zoom = 1;
    QPointF m_pan; // the zoomed paper's centre, from the view's
    QPointF m_pressAt;
    QPointF m_panAtPress;
    bool m_dragged = false;
    bool m_pressed = false;
};
