#pragma once

#include "text/VerticalSheets.h"

#include <QInputMethodEvent>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

// Writing on manuscript sheets: the sheet holding the caret, laid out by the walk that prints
// and counts them, with a caret, a selection, the mouse, the clipboard and an input method's
// composition drawn in its cells. The text is read and edited through an EditableText.
//
// Keys go as the arrows point: up and down along the column, left to the next column and
// right to the previous one, keeping the row; Home and End the column's head and foot;
// PageUp and PageDown a sheet.
class VerticalEdit : public QWidget
{
    Q_OBJECT
public:
    // How a sheet is drawn and where its cells lie, in an area of the widget.
    struct Drawing
    {
        std::function<void(QPainter&, const QRectF& area, const ManuscriptPage* page,
                           int number, int count)>
            paint;
        std::function<QRectF(const QRectF& area, int column, int row)> cellRect;
    };

    explicit VerticalEdit(std::unique_ptr<EditableText> text, QWidget* parent = nullptr);
    ~VerticalEdit() override;

    EditableText& text() { return *m_text; }
    VerticalSheets& sheets() { return m_sheets; }
    void setDrawing(Drawing drawing);
    // The sheet shown (0-based); the caret's sheet after every move or edit.
    int sheet() const { return m_sheet; }
    void showSheet(int index);
    // Sheets so far (all once complete), and whether the count is final.
    int sheetCount() const;
    bool counted() const { return m_sheets.complete(); }
    // Moves the caret (and the anchor with it unless extending) and shows its sheet.
    void moveCaret(qsizetype position, bool extend = false);
    // Where the caret's cell lies in the widget; empty when its sheet is not shown.
    QRectF caretRect() const;
    // The composition's cells on the sheet shown, in the widget.
    QRectF compositionRect() const;
    const QString& composition() const { return m_preedit; }
    QRectF area() const;
    // A point of the widget as a text position.
    qsizetype positionAt(QPointF point);

Q_SIGNALS:
    // The sheet shown or the count changed (count: 0 while not known).
    void sheetShown(int index, int count);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    void textChanged(qsizetype position, qsizetype removed, qsizetype added);
    void afterEdit();
    bool handleEditKey(QKeyEvent* event);
    bool handleMoveKey(QKeyEvent* event);
    qsizetype lines(qsizetype textPosition) const;
    qsizetype textOf(qsizetype linesPosition) const;
    QRectF cellRect(int column, qreal row) const;
    qsizetype characterStep(qsizetype position, int direction) const;
    qsizetype columnStep(int direction);
    qsizetype sheetStep(int direction);
    void restartBlink();
    void countOn();
    void announce();

    std::unique_ptr<EditableText> m_text;
    VerticalSheets m_sheets;
    Drawing m_drawing;
    int m_sheet = 0;
    qreal m_goalRow = -1;
    QString m_preedit;
    QList<QInputMethodEvent::Attribute> m_preeditAttributes;
    int m_preeditCursor = 0;
    QTimer m_blink;
    bool m_caretOn = true;
    QTimer m_count;
    bool m_editing = false; // an edit of this view's own is under way
    int m_shownCount = -1;
    int m_shownSheet = -1;
};
