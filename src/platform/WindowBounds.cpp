#include "platform/WindowBounds.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

std::optional<bool> g_positionsKnown;

QMargins frameMargins(const QWidget& window)
{
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

// While a window manager reparents a window, Qt may read its frame from a half-built window
// tree: such a frame is not acted on.
bool plausible(const QMargins& margins)
{
    const auto fits = [](int side) { return side >= 0 && side < 200; };
    return fits(margins.left()) && fits(margins.top()) && fits(margins.right()) &&
           fits(margins.bottom());
}

QSize innerSize(const QRect& bounds, const QMargins& margins)
{
    return {std::max(0, bounds.width() - margins.left() - margins.right()),
            std::max(0, bounds.height() - margins.top() - margins.bottom())};
}

// A reparenting window manager frames a window only after it is mapped, and tells its frame
// some events later: until then the outer bounds cannot be set, only guessed. This watch
// sets them again when the frame arrives. A desktop that draws no frame never tells one; the
// watch then ends unused after a while.
class FrameWatch : public QObject
{
public:
    FrameWatch(QWidget& window, const QRect& bounds, const QMargins& guessed)
        : QObject(&window), m_window(window), m_bounds(bounds), m_guessed(guessed)
    {
        setObjectName(QStringLiteral("korvanFrameWatch"));
        m_age.start();
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &m_window || m_done)
            return false;
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::WindowStateChange:
            break;
        default:
            return false;
        }
        // Only a framed, normal window: a maximised one keeps what the window manager gave it.
        if (m_window.isVisible() && m_window.windowState() == Qt::WindowNoState) {
            const QMargins margins = frameMargins(m_window);
            if (!margins.isNull() && plausible(margins)) {
                m_done = true;
                if (margins != m_guessed) {
                    m_window.resize(innerSize(m_bounds, margins));
                    moveFrameTo(m_window, m_bounds.topLeft());
                }
                deleteLater();
                return false;
            }
        }
        if (m_window.isVisible() && m_age.elapsed() > 5000)
            deleteLater();
        return false;
    }

private:
    QWidget& m_window;
    QRect m_bounds;
    QMargins m_guessed;
    QElapsedTimer m_age;
    bool m_done = false;
};

} // namespace

QRect outerBounds(const QWidget& window)
{
    return window.frameGeometry();
}

bool windowPositionsKnownOn(const QString& platformName)
{
    // Qt has no capability for this; every Wayland plugin's name starts so.
    return !platformName.startsWith(QLatin1String("wayland"));
}

bool windowPositionsKnown()
{
    return g_positionsKnown.value_or(windowPositionsKnownOn(QGuiApplication::platformName()));
}

void setWindowPositionsKnown(std::optional<bool> known)
{
    g_positionsKnown = known;
}

void moveFrameTo(QWidget& window, const QPoint& topLeft)
{
    // The compositor would ignore the move, and Qt would believe it.
    if (!windowPositionsKnown())
        return;
    // Before creation a window's position includes its frame. A created window takes a plain
    // move as the place of its client area while it has no frame yet; the window manager then
    // places the frame when asked for the frame's place.
    window.move(topLeft);
    QWindow* handle = window.windowHandle();
    if (handle && handle->handle() && frameMargins(window).isNull())
        handle->setFramePosition(topLeft);
}

void setOuterBounds(QWidget& window, const QRect& bounds, const QWidget* reference)
{
    for (QObject* child : window.children())
        delete dynamic_cast<FrameWatch*>(child);
    QMargins margins = frameMargins(window);
    const bool framed = !margins.isNull();
    if (!framed && reference && reference->isVisible())
        margins = frameMargins(*reference);
    // Sized first: resizing a created window would place its client area where the stale
    // position says.
    window.resize(innerSize(bounds, margins));
    moveFrameTo(window, bounds.topLeft());
    if (!framed)
        new FrameWatch(window, bounds, margins);
}
