#pragma once

#include <QString>
#include <memory>

class QInputMethodEvent;
class QKeyEvent;
class QMimeData;
class QTextCursor;

// Text on its way into an editor or a memo of the program, and out to the clipboard. What
// comes in is stored as reading CP932 gives it (Cp932::readForm); what goes out is plain text
// only: Qt builds HTML and ODF of a whole selection when another program (or a preview) first
// asks, seconds for a large one, and nothing here reads them.
namespace TextEntry {

// The clipboard's plain text, in read form.
QString clipboardText();
// The selection as plain text, with "\n" line breaks.
QString selectedPlainText(const QTextCursor& cursor);
// What copy, cut and a drag offer: plain text alone.
QMimeData* plainMimeData(const QString& text);
// Plain text alone from pasted or dropped data, in read form.
std::unique_ptr<QMimeData> insertable(const QMimeData* source);
// The same events with their text in read form; null when nothing changes.
std::unique_ptr<QKeyEvent> readForm(const QKeyEvent* event);
std::unique_ptr<QInputMethodEvent> readForm(const QInputMethodEvent* event);

} // namespace TextEntry
