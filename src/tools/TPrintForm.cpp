#include "tools/TPrintForm.h"

#include "core/EditorContext.h"
#include "core/Messages.h"
#include "document/DocumentGuard.h"
#include "platform/Guard.h"
#include "platform/PlatformError.h"
#include "platform/RichEdit.h"
#include "platform/WindowBounds.h"
#include "tools/DocumentPrinter.h"

#include <QPrinterInfo>
#include <QToolButton>

TPrintForm::TPrintForm(EditorContext& context, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint), m_context(context)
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
    setFixedSize(122, 84);
    move(83, 258);

    auto makeButton = [this](int top, const QString& caption, const char* name,
                             void (TPrintForm::*handler)()) {
        auto* button = new QToolButton(this);
        button->setObjectName(QLatin1String(name));
        button->setText(caption);
        button->setAutoRaise(true);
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
}

QPrinter& TPrintForm::printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

void TPrintForm::setTarget(Target target, const QString& pdfPath)
{
    m_target = target;
    if (target == Target::PdfFile) {
        printer().setOutputFormat(QPrinter::PdfFormat);
        printer().setOutputFileName(pdfPath);
    }
}

void TPrintForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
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
    m_context.state.PrintFormTop = pos().y();
    m_context.state.PrintFormLeft = pos().x();
}

void TPrintForm::requirePrinter() const
{
    const bool installed =
        m_target == Target::PdfFile ||
        (m_target == Target::SystemPrinters && !QPrinterInfo::availablePrinters().isEmpty());
    if (!installed)
        throw PlatformError(QStringLiteral("デフォルト プリンタが存在しません"));
}

bool TPrintForm::printing() const
{
    return m_context.guard.printing();
}

// The dialogs write straight into the printer, which must not change under a running job.
void TPrintForm::requireIdle() const
{
    m_context.guard.requireNotPrinting();
}

void TPrintForm::SpeedButton2Click()
{
    requirePrinter();
    requireIdle();
    m_context.dialogs.printerSetup(printer());
}

void TPrintForm::SpeedButton1Click()
{
    m_context.guard.requireLoaded();
    requirePrinter();
    requireIdle();
    if (!m_context.dialogs.printDialog(printer()))
        return;
    printDocument();
}

void TPrintForm::SpeedButton3Click()
{
    if (!printing())
        throw PlatformError(Messages::NotPrinting);
    m_abortRequested = true;
}

void TPrintForm::printDocument()
{
    m_abortRequested = false;
    DocumentGuard& guard = m_context.guard;
    guard.setPrinting(true);
    struct JobEnd
    {
        DocumentGuard& guard;
        ~JobEnd() { guard.setPrinting(false); }
    } jobEnd{guard};

    DocumentPrinter job(printer(), m_context.textEdit);
    if (!job.layOut([this] { return m_abortRequested; }))
        return; // aborted: quietly, with nothing sent
    job.paint();
}
