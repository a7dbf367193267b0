/*
 * Passes typed, composed and pasted text through TextEntry before QPlainTextEdit sees it, and
 * builds the clipboard's data from the selection as plain text.
 */
#include "platform/MemoEdit.h"

#include "platform/TextEntry.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>

void MemoEdit::keyPressEvent(QKeyEvent* event)
{
    if (const auto mapped = TextEntry::readForm(event)) {
        QPlainTextEdit::keyPressEvent(mapped.get());
        // The caller looks at the original event, so the base class's verdict on the replacement
        // is copied back.
        event->setAccepted(mapped->isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MemoEdit::inputMethodEvent(QInputMethodEvent* event)
{
    if (const auto mapped = TextEntry::readForm(event)) {
        QPlainTextEdit::inputMethodEvent(mapped.get());
        event->setAccepted(mapped->isAccepted());
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

QMimeData* MemoEdit::createMimeDataFromSelection() const
{
    return TextEntry::plainMimeData(TextEntry::selectedPlainText(textCursor()));
}

void MemoEdit::insertFromMimeData(const QMimeData* source)
{
    // The converted data is a temporary that lives until this call returns.
    QPlainTextEdit::insertFromMimeData(TextEntry::insertable(source).get());
}
