#pragma once

#include <QPlainTextEdit>

// A memo box that takes text as the editors do: in the form reading CP932 gives, and gives
// plain text only to the clipboard.
class MemoEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;
};
