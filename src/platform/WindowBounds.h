#pragma once

#include <QRect>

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
