/*
 * Converts text entering an editor with Cp932::readForm, whether it comes from the clipboard, a
 * drop, a key or an input method, and reduces outgoing selections to plain text.
 */
#include "platform/TextEntry.h"

#include "platform/Cp932.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

namespace TextEntry {

QString clipboardText()
{
    return Cp932::readForm(QGuiApplication::clipboard()->text());
}

QString selectedPlainText(const QTextCursor& cursor)
{
    QString text = cursor.selectedText();
    // selectedText() puts U+2029 between blocks instead of a newline.
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

QMimeData* plainMimeData(const QString& text)
{
    // Created without an owner: the caller must pass it on or delete it.
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}

std::unique_ptr<QMimeData> insertable(const QMimeData* source)
{
    auto data = std::make_unique<QMimeData>();
    // A null source, or one without text, gives an empty object, not null.
    if (source && source->hasText())
        data->setText(Cp932::readForm(source->text()));
    return data;
}

std::unique_ptr<QKeyEvent> readForm(const QKeyEvent* event)
{
    const QString text = Cp932::readForm(event->text());
    if (text == event->text())
        return nullptr;
    return std::make_unique<QKeyEvent>(event->type(), event->key(), event->modifiers(),
                                       event->nativeScanCode(), event->nativeVirtualKey(),
                                       event->nativeModifiers(), text, event->isAutoRepeat(),
                                       ushort(event->count()), event->device());
}

std::unique_ptr<QInputMethodEvent> readForm(const QInputMethodEvent* event)
{
    const QString text = Cp932::readForm(event->commitString());
    if (text == event->commitString())
        return nullptr;
    // The clone keeps the preedit text and its attributes; setCommitString() also sets the
    // replacement range, so the old one is passed again.
    std::unique_ptr<QInputMethodEvent> mapped(event->clone());
    mapped->setCommitString(text, event->replacementStart(), event->replacementLength());
    return mapped;
}

} // namespace TextEntry
