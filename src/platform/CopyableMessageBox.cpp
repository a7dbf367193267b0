/*
 * Shows a message box as selectable plain text and, on the copy shortcut, builds a text version
 * from the box's current title, message and buttons.
 */
#include "platform/CopyableMessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

CopyableMessageBox::CopyableMessageBox(Icon icon, const QString& caption, const QString& text,
                                       QWidget* parent)
    : QMessageBox(icon, caption, text, NoButton, parent)
{
    // Markup in a message, such as "<b>", is shown literally, so the box and the copied text
    // agree.
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

QString CopyableMessageBox::clipboardText() const
{
    const QString rule = QStringLiteral("---------------------------\r\n");
    QStringList names;
    for (QAbstractButton* button : buttons())
        names << button->text().remove(u'&');
    return rule + windowTitle() + QStringLiteral("\r\n") + rule + text() +
           QStringLiteral("\r\n") + rule + names.join(u' ') + QStringLiteral("\r\n") + rule;
}

void CopyableMessageBox::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(clipboardText());
        event->accept();
        return;
    }
    // Other keys, such as Escape, keep their usual effect.
    QMessageBox::keyPressEvent(event);
}
