#pragma once

#include <QRect>
#include <QString>
#include <optional>

class QWidget;

// Outer bounds of a window, frame included, as the settings and tool windows keep them.
QRect outerBounds(const QWidget& window);

// Places a window so that its outer bounds become bounds. A window that the window manager
// has not framed yet has no frame margins: it borrows those of reference (when given and
// shown), so that a new window opens exactly as large as the one whose bounds were stored, and
// it is sized again once its own frame is known.
void setOuterBounds(QWidget& window, const QRect& bounds, const QWidget* reference = nullptr);

// Places a window's frame, not its client area, at topLeft, framed yet or not.
void moveFrameTo(QWidget& window, const QPoint& topLeft);

// Whether the window system lets a program read and set where its windows are. A Wayland
// compositor does neither: it places every window itself and tells the program nothing, so a
// window there reports 0,0 wherever it is.
bool windowPositionsKnown();
// The same decided from a Qt platform name ("xcb", "wayland", "wayland-egl" ...).
bool windowPositionsKnownOn(const QString& platformName);
// Makes windowPositionsKnown() answer known instead of the platform; nullopt asks it again.
void setWindowPositionsKnown(std::optional<bool> known);
