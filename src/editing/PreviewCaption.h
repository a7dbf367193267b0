#pragma once

#include <QString>
#include <functional>

class QWidget;

// Menu captions that show a text as it is: line breaks stay in (CR LF, LF and CR each one
// break) and "&" is shown as "&", not taken as an access-key mark: a preview that swallowed a
// character would show a different text. Only a tab becomes a space, as a tab would start the
// menu's shortcut column.
//
// The one limit is the screen: a line wider than the room ends in "…" at the width, and a text
// with more lines than the room ends in "…" after the last line that fits. Only what is shown
// is measured, so a text of any size costs about the same.
struct PreviewRoom
{
    int width = 0; // for one line, in the units widthOf gives
    int lines = 0;
    std::function<int(QStringView)> widthOf;
};

// The room a menu of owner's screen and font has for a caption.
PreviewRoom previewRoom(const QWidget& owner);

QString previewCaption(const QString& text, const PreviewRoom& room);

// The clipboard's text up to its first line break, as a single-line edit box would take it in.
QString firstLine(const QString& text);
