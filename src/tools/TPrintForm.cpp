/*
 * Runs the print window: three buttons whose clicks reach their handlers through guarded, and a
 * label that tells how far a job is. A press on print checks the document and the printer, asks
 * for the job's settings, starts the printer and marks the document guard as printing. From there
 * the printer's signals lead: progressed rewrites the label, jobEnded takes back the mark, the
 * label and the extra height. The window's place lives in the shared editor state, read on a real
 * show and written on a real hide.
 */
#include "tools/TPrintForm.h"

#include "core/EditorContext.h"
#include "core/Messages.h"
#include "document/DocumentGuard.h"
#include "platform/Guard.h"
#include "platform/PlatformError.h"
#include "platform/RichEdit.h"
#include "platform/WindowBounds.h"

#include <QLabel>
#include <QToolButton>

TPrintForm::TPrintForm(EditorContext& context, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint), m_context(context), m_printer(this)
{
    setObjectName(QStringLiteral("PrintForm"));
    // It goes with the main window: left open, it must not keep the program running.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Korvan Print"));
    QFont font(Messages::DesignFont);
    font.setPixelSize(12);
    setFont(font);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    // The last button ends at 56 + 22 = 78, so the idle window stops short of showing the label,
    // which starts at 80.
    setFixedSize(122, 84);
    move(83, 258);

    auto makeButton = [this](int top, const QString& caption, const char* name,
                             void (TPrintForm::*handler)()) {
        auto* button = new QToolButton(this);
        button->setObjectName(QLatin1String(name));
        button->setText(caption);
        button->setAutoRaise(true);
        // A click leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        button->setGeometry(8, top, 105, 22);
        connect(button, &QToolButton::clicked, this,
                [this, handler] { guarded(m_context.dialogs, [&] { (this->*handler)(); }); });
        return button;
    };
    SpeedButton2 = makeButton(8, QStringLiteral("プリンタの設定"), "SpeedButton2",
                              &TPrintForm::SpeedButton2Click);
    SpeedButton1 =
        makeButton(32, QStringLiteral("印刷"), "SpeedButton1", &TPrintForm::SpeedButton1Click);
    SpeedButton3 =
        makeButton(56, QStringLiteral("中止"), "SpeedButton3", &TPrintForm::SpeedButton3Click);

    // Shown below the buttons, the window taller by its height, only while a job runs.
    ProgressLabel = new QLabel(this);
    ProgressLabel->setObjectName(QStringLiteral("ProgressLabel"));
    ProgressLabel->setGeometry(8, 80, 105, 18);
    ProgressLabel->setAlignment(Qt::AlignCenter);
    ProgressLabel->hide();
    connect(&m_printer, &Printer::progressed, this, &TPrintForm::showProgress);
    connect(&m_printer, &Printer::jobEnded, this, &TPrintForm::jobEnded);
}

void TPrintForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Restoring from minimised comes as a spontaneous event and must not move the window back to
    // the stored place.
    if (!event->spontaneous())
        FormShow();
}

void TPrintForm::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        FormHide();
}

void TPrintForm::FormShow()
{
    moveFrameTo(*this, {m_context.state.PrintFormLeft, m_context.state.PrintFormTop});
}

void TPrintForm::FormHide()
{
    // Without known positions pos() says nothing useful, so the stored place is kept.
    if (!windowPositionsKnown())
        return;
    m_context.state.PrintFormTop = pos().y();
    m_context.state.PrintFormLeft = pos().x();
}

void TPrintForm::SpeedButton2Click()
{
    m_printer.requireInstalled();
    m_printer.runSetupDialog(m_context.dialogs);
}

void TPrintForm::SpeedButton1Click()
{
    m_context.guard.requireLoaded();
    m_printer.requireInstalled();
    // Offered from the first press on.
    PrintDialog1.pageRange = true;
    PrintDialog1.selection = true;
    // Cancelling leaves the document name, the guard and the window as they were.
    if (!m_printer.runPrintDialog(m_context.dialogs, PrintDialog1))
        return;
    const KorvanCore& core = m_context.core;
    m_printer.settings().setDocName(core.isUntitled() ? QString() : fileNamePart(core.FileName));
    m_printer.print(m_context.textEdit);
    // Comes after print, so an exception from it skips the mark; jobEnded is what clears it.
    m_context.guard.setPrinting(true);
    ProgressLabel->clear();
    ProgressLabel->show();
    // Makes room for the label: it ends at 80 + 18 = 98, plus 4 pixels of margin.
    setFixedSize(122, 102);
}

void TPrintForm::SpeedButton3Click()
{
    m_printer.abort();
}

void TPrintForm::showProgress(int page, int pageCount)
{
    ProgressLabel->setText(QStringLiteral("%1 / %2 ページ").arg(page).arg(pageCount));
}

void TPrintForm::jobEnded(const QString& error)
{
    // The guard and the window are idle again before the error is shown, so they do not wait for
    // the message to be closed.
    m_context.guard.setPrinting(false);
    ProgressLabel->hide();
    setFixedSize(122, 84);
    if (!error.isEmpty())
        m_context.dialogs.error(error);
}
