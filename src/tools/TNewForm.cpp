#include "tools/TNewForm.h"

#include "core/KorvanCore.h"
#include "core/ListingFollow.h"
#include "core/Messages.h"
#include "platform/RichEdit.h"
#include "platform/WindowBounds.h"
#include "tools/ViewerList.h"

#include <QCoreApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QShowEvent>
#include <QVBoxLayout>

TNewForm::TNewForm(EditorState& state, const ViewerList& viewers, QWidget* owner)
    : QWidget(owner, Qt::Window), m_state(state), m_viewers(viewers), m_owner(owner)
{
    setObjectName(QStringLiteral("NewForm"));
    // It goes with the main window: left open, it must not keep the program running.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Krvan"));
    QFont font(Messages::DesignFont);
    font.setPixelSize(12);
    setFont(font);
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::Button));
    setPalette(p);
    setAutoFillBackground(true);
    setOuterBounds(*this, QRect(623, 148, 419, 441));

    NewEdit = new RichEdit(this);
    NewEdit->setObjectName(QStringLiteral("NewEdit"));
    NewEdit->setAccessibleName(QStringLiteral("閲覧"));
    NewEdit->setReadOnly(true);
    // Read-only still lets the reader move, select and copy with the keyboard.
    NewEdit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    NewEdit->setWordWrap(true);
    // No scroll bars and no menu of its own: the wheel and the keyboard still scroll.
    NewEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    NewEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    NewEdit->setContextMenuPolicy(Qt::NoContextMenu);
    NewEdit->onKeyDown = [this](QKeyEvent* event) {
        if (!onFollow || (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter))
            return false;
        follow();
        return true;
    };
    NewEdit->viewport()->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(NewEdit);
}

// A double-click first does what it does in any text (the caret goes to the line clicked),
// then follows that line.
bool TNewForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonDblClick || !onFollow || m_inDoubleClick ||
        watched != NewEdit->viewport())
        return QWidget::eventFilter(watched, event);
    m_inDoubleClick = true;
    QCoreApplication::sendEvent(watched, event);
    m_inDoubleClick = false;
    follow();
    return true;
}

void TNewForm::follow()
{
    onFollow(lineAt(NewEdit->text(), NewEdit->caretPosition()));
}

void TNewForm::FormShow()
{
    TNewForm* current = m_viewers.newest;
    if (!current)
        return;
    const EditorState& s = m_state;
    setOuterBounds(*current, QRect(s.NewFormLeft, s.NewFormTop, s.NewFormWidth, s.NewFormHeight),
                   m_owner);
}

void TNewForm::FormHide()
{
    const TNewForm* current = m_viewers.newest;
    if (!current)
        return;
    const QRect bounds = outerBounds(*current);
    EditorState& s = m_state;
    // Where the window system tells no positions, only the size is the viewer's own.
    if (windowPositionsKnown()) {
        s.NewFormTop = bounds.top();
        s.NewFormLeft = bounds.left();
    }
    s.NewFormWidth = bounds.width();
    s.NewFormHeight = bounds.height();
}

// Minimising and restoring reach us as spontaneous events; only real shows and closes count.
void TNewForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TNewForm::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    FormHide();
    // A closed viewer is never shown again: let its text go rather than hold it to the exit.
    NewEdit->clearText();
}
