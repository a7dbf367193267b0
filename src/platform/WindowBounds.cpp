#include "platform/WindowBounds.h"

#include <QWidget>

namespace {

QMargins frameMargins(const QWidget& window)
{
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

} // namespace

QRect outerBounds(const QWidget& window)
{
    return window.frameGeometry();
}

void setOuterBounds(QWidget& window, const QRect& bounds, const QWidget* reference)
{
    QMargins margins = frameMargins(window);
    if (margins.isNull() && reference && reference->isVisible())
        margins = frameMargins(*reference);
    window.move(bounds.topLeft()); // a window's position includes its frame
    window.resize(std::max(0, bounds.width() - margins.left() - margins.right()),
                  std::max(0, bounds.height() - margins.top() - margins.bottom()));
}
