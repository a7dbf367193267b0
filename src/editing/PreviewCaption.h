#pragma once

#include <QString>

// Menu captions that show a text as it is.
//
// A caption is one menu line, so a long text would make the menu wider than the screen and a
// multi-line one would run its lines together. The caption therefore holds at most
// kPreviewLimit characters of the text; a shortened text ends in "…". Line breaks show as "↵"
// (CR LF counting as one), tabs as a space (a tab would start the menu's shortcut column), and
// "&" is doubled so it is shown instead of marking an access key.
inline constexpr qsizetype kPreviewLimit = 50;

QString previewCaption(const QString& text);

// The clipboard's text up to its first line break, as a single-line edit box would take it in.
QString firstLine(const QString& text);
