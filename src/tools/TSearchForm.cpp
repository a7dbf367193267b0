/*
 * Searches and replaces in the main window's editor from two text boxes. Each press reads the
 * boxes again, asks the guard where the text is needed loaded or writable, and hands the editor's
 * text and selection to findForward or replaceAll. The match found becomes the editor's new
 * selection, which is all that carries the position from one press to the next. Clicks and real
 * shows and hides run inside guarded, with the shared dialogs. The window's place is kept in the
 * editor state between a hide and the next show.
 */
#include "tools/TSearchForm.h"

#include "core/EditorContext.h"
#include "core/Messages.h"
#include "document/DocumentGuard.h"
#include "platform/Guard.h"
#include "platform/MemoEdit.h"
#include "platform/MemoText.h"
#include "platform/RichEdit.h"
#include "platform/WindowBounds.h"
#include "tools/ReplaceAll.h"
#include "tools/ReplaceInEditor.h"

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QToolButton>
#include <QWindow>

namespace {

// The editor's text uses CR LF.
QString editorText(const QPlainTextEdit* memo)
{
    // The length has to fit the editor's text too: a, a line break and b in the box make 4
    // characters here, and search.size() is later used as the length to select.
    return memoText(*memo, QStringLiteral("\r\n"));
}

// The same text with bare line feeds, for the message boxes only; it must not be used for
// searching.
QString shownText(const QPlainTextEdit* memo)
{
    return memoText(*memo, QStringLiteral("\n"));
}

} // namespace

TSearchForm::TSearchForm(EditorContext& context, QWidget* owner)
    : QWidget(owner, Qt::Window), m_context(context), m_owner(owner)
{
    setObjectName(QStringLiteral("SearchForm"));
    // It goes with the main window: left open, it must not keep the program running.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Korvan Search"));
    QFont font(Messages::DesignFont);
    font.setPixelSize(12);
    setFont(font);
    setFixedSize(329, 201);
    move(107, 250);

    GroupBox1 = new QGroupBox(QStringLiteral("検索文字列"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 8, 313, 89);
    SearchMemo = addMemo(GroupBox1, "SearchMemo");
    SearchMemo->setAccessibleName(GroupBox1->title());
    SpeedButton3 = addButton(GroupBox1, 184, 49, QStringLiteral("頭出し"), "SpeedButton3",
                             &TSearchForm::SpeedButton3Click);
    SpeedButton1 = addButton(GroupBox1, 232, 73, QStringLiteral("順方向検索"), "SpeedButton1",
                             &TSearchForm::SpeedButton1Click);

    GroupBox2 = new QGroupBox(QStringLiteral("置換文字列"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(8, 104, 313, 89);
    NewMemo = addMemo(GroupBox2, "NewMemo");
    NewMemo->setAccessibleName(GroupBox2->title());
    SpeedButton2 = addButton(GroupBox2, 160, 73, QStringLiteral("個別置換"), "SpeedButton2",
                             &TSearchForm::SpeedButton2Click);
    SpeedButton4 = addButton(GroupBox2, 232, 73, QStringLiteral("一括置換"), "SpeedButton4",
                             &TSearchForm::SpeedButton4Click);

    setTabOrder(SearchMemo, NewMemo);
}

// Both boxes have the same size and place within their group, so the two halves of the window line
// up.
QPlainTextEdit* TSearchForm::addMemo(QGroupBox* box, const char* name)
{
    auto* memo = new MemoEdit(box);
    memo->setObjectName(QLatin1String(name));
    memo->setGeometry(8, 16, 297, 33);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on to the other box, in the order set in the constructor, instead of typing a tab
    // character.
    memo->setTabChangesFocus(true);
    return memo;
}

QToolButton* TSearchForm::addButton(QGroupBox* box, int left, int width, const QString& caption,
                                    const char* name, void (TSearchForm::*handler)())
{
    auto* button = new QToolButton(box);
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(left, 56, width, 22);
    // The member pointer is captured by value, as it is a parameter that is gone by the time of
    // the click.
    connect(button, &QToolButton::clicked, this,
            [this, handler] { guarded(m_context.dialogs, [&] { (this->*handler)(); }); });
    return button;
}

void TSearchForm::showEvent(QShowEvent* event)
{
    // Owned by the main window, yet not kept above it: the user edits on in the main window
    // and brings either to the front.
    if (windowHandle())
        windowHandle()->setTransientParent(nullptr);
    // Only a real change of visibility, not a restore from minimised.
    if (!event->spontaneous())
        guarded(m_context.dialogs, [this] { FormShow(); });
    QWidget::showEvent(event);
}

void TSearchForm::hideEvent(QHideEvent* event)
{
    if (!event->spontaneous())
        guarded(m_context.dialogs, [this] { FormHide(); });
    QWidget::hideEvent(event);
}

// Overrides the place the window system picks at the first show.
void TSearchForm::FormShow()
{
    moveFrameTo(*this, {m_context.state.SearchFormLeft, m_context.state.SearchFormTop});
}

void TSearchForm::FormHide()
{
    // Where the window system tells no positions, the stored place is left alone.
    if (!windowPositionsKnown())
        return;
    m_context.state.SearchFormTop = y();
    m_context.state.SearchFormLeft = x();
}

void TSearchForm::focusEditor()
{
    // setFocus picks the widget within its window; the keys go to it only once that window is the
    // active one, so both calls are needed.
    m_owner->activateWindow();
    m_context.textEdit.setFocus();
}

void TSearchForm::SpeedButton1Click()
{
    RichEdit& edit = m_context.textEdit;
    m_context.guard.requireLoaded();
    const QString search = editorText(SearchMemo);
    // The selection is the starting point, and a hit is selected below, so the next press goes on
    // from that hit.
    const qsizetype at = findForward(edit.text(), edit.selStart(), edit.selLength(), search);
    // A negative index means no match: the selection and the focus stay as they are.
    if (at < 0) {
        m_context.dialogs.message(QStringLiteral("「") + shownText(SearchMemo) +
                                     QStringLiteral("」は見つかりませんでした。"));
        return;
    }
    focusEditor();
    edit.setSelection(at, search.size());
}

void TSearchForm::SpeedButton3Click()
{
    // With the caret at 0, the next search or replacement starts from the top of the text.
    m_context.textEdit.setCaret(0);
}

// Finds the next match and replaces it in the same press. What was selected before serves only as
// the starting point.
void TSearchForm::SpeedButton2Click()
{
    RichEdit& edit = m_context.textEdit;
    m_context.guard.requireWritable();
    const QString search = editorText(SearchMemo);
    const qsizetype at = findForward(edit.text(), edit.selStart(), edit.selLength(), search);
    if (at < 0) {
        m_context.dialogs.message(QStringLiteral("「") + shownText(SearchMemo) +
                                     QStringLiteral("」から「") + shownText(NewMemo) +
                                     QStringLiteral("」への置換は完了しました。"));
        return;
    }
    focusEditor();
    // replaceSelection acts on whatever is selected, so the match must be selected first.
    edit.setSelection(at, search.size());
    edit.replaceSelection(editorText(NewMemo));
}

void TSearchForm::SpeedButton4Click()
{
    RichEdit& edit = m_context.textEdit;
    m_context.guard.requireWritable();
    const QString search = editorText(SearchMemo);
    const QString replacement = editorText(NewMemo);
    // Works on the text and the selection, not on the editor itself; the editor is changed only by
    // applyReplaceAll below.
    const ReplaceAllResult result =
        replaceAll(edit.text(), edit.selStart(), edit.selLength(), search, replacement);
    // With nothing to replace, the editor keeps its text and selection and this window keeps the
    // focus.
    if (result.count == 0)
        return;
    focusEditor();
    applyReplaceAll(edit, result, search, replacement);
}
