#pragma once

#include <QPageLayout>
#include <QWidget>
#include <memory>

class ManuscriptPages;

// Shows one sheet on a paper of the print's proportions. PageUp/PageDown and the wheel ask
// for the next or previous sheet; the window decides.
class ManuscriptView : public QWidget
{
    Q_OBJECT
public:
    explicit ManuscriptView(QWidget* parent = nullptr);

    void showPage(std::shared_ptr<ManuscriptPages> pages, int page);
    void setPaper(const QPageLayout& layout) { m_paper = layout; update(); }
    // Where the paper lies in the widget.
    QRectF paperRect() const;

Q_SIGNALS:
    void pageStep(int delta);
    void pageJump(bool toEnd);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    std::shared_ptr<ManuscriptPages> m_pages;
    int m_page = 0;
    QPageLayout m_paper;
    int m_wheel = 0; // eighths of a degree not yet turned into pages
};
