#pragma once

#include <QMessageBox>

// A message box whose text can be selected with the mouse, and where Ctrl+C copies the whole
// box (caption, message, buttons) as plain text, so an error can be pasted into a report.
class CopyableMessageBox : public QMessageBox
{
    Q_OBJECT
public:
    CopyableMessageBox(Icon icon, const QString& caption, const QString& text,
                       QWidget* parent = nullptr);

    // The text Ctrl+C puts on the clipboard.
    QString clipboardText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
