#pragma once

#include <QRect>

class QWidget;

// Outer bounds of a window, frame included, as the settings and tool windows keep them.
QRect outerBounds(const QWidget& window);

// Places a window so that its outer bounds become bounds. A window that has not been mapped
// yet has no frame margins of its own; it borrows those of reference (when given and shown),
// so that a new window opens exactly as large as the one whose bounds were stored.
void setOuterBounds(QWidget& window, const QRect& bounds, const QWidget* reference = nullptr);
