#include "tools/TManuscriptForm.h"

#include "core/EditorContext.h"
#include "core/Messages.h"
#include "platform/PlatformError.h"
#include "platform/Guard.h"
#include "platform/RichEdit.h"
#include "tools/ManuscriptPages.h"
#include "tools/ManuscriptView.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinterInfo>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <utility>

namespace {
// Long enough that typing does not re-read the text at every key, short enough to follow.
constexpr int RereadDelayMs = 400;
} // namespace

TManuscriptForm::TManuscriptForm(EditorContext& context, QWidget* owner)
    : QWidget(owner, Qt::Window), m_context(context), m_printer(this)
{
    setObjectName(QStringLiteral("ManuscriptForm"));
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("原稿用紙"));
    resize(980, 720);

    auto makeButton = [this](const QString& caption, const char* name,
                             void (TManuscriptForm::*handler)()) {
        auto* button = new QToolButton(this);
        button->setObjectName(QLatin1String(name));
        button->setText(caption);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, [this, handler] {
            const DialogParent here(m_context.dialogs, this);
            guarded(m_context.dialogs, [&] { (this->*handler)(); });
        });
        return button;
    };
    PrintButton = makeButton(QStringLiteral("印刷"), "PrintButton",
                             &TManuscriptForm::PrintButtonClick);
    PdfButton = makeButton(QStringLiteral("PDF に保存"), "PdfButton",
                           &TManuscriptForm::PdfButtonClick);
    AbortButton = makeButton(QStringLiteral("中止"), "AbortButton",
                             &TManuscriptForm::AbortButtonClick);
    AbortButton->setEnabled(false);
    FormatBox = new QComboBox(this);
    FormatBox->setObjectName(QStringLiteral("FormatBox"));
    FormatBox->setFocusPolicy(Qt::NoFocus);
    for (const ManuscriptFormat& format : ManuscriptFormat::offered())
        FormatBox->addItem(format.caption());
    PageBox = new QSpinBox(this);
    PageBox->setObjectName(QStringLiteral("PageBox"));
    PageBox->setRange(1, 1);
    PageCountLabel = new QLabel(QStringLiteral("/ 1"), this);
    PageCountLabel->setObjectName(QStringLiteral("PageCountLabel"));
    ProgressLabel = new QLabel(this);
    ProgressLabel->setObjectName(QStringLiteral("ProgressLabel"));
    PageView = new ManuscriptView(this);

    auto* bar = new QHBoxLayout;
    bar->addWidget(PrintButton);
    bar->addWidget(PdfButton);
    bar->addWidget(AbortButton);
    bar->addWidget(ProgressLabel);
    bar->addStretch(1);
    bar->addWidget(FormatBox);
    bar->addWidget(PageBox);
    bar->addWidget(PageCountLabel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addWidget(PageView, 1);

    connect(PageBox, &QSpinBox::valueChanged, this, [this](int value) { setPage(value - 1); });
    connect(FormatBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && index < ManuscriptFormat::offered().size())
            setFormat(ManuscriptFormat::offered()[index]);
    });
    PageView->setPaper(paperFor(m_format));
    connect(PageView, &ManuscriptView::pageStep, this, [this](int delta) { setPage(m_page + delta); });
    connect(PageView, &ManuscriptView::pageJump, this,
            [this](bool toEnd) { setPage(toEnd ? pageCount() - 1 : 0); });
    // The zoom is kept in the settings file.
    connect(PageView, &ManuscriptView::zoomChanged, this,
            [this](qreal zoom) { m_context.state.ManuscriptZoom = qRound(zoom * 100); });
    connect(PageView, &ManuscriptView::characterClicked, this, [this](qsizetype source) {
        m_context.textEdit.setCaret(m_context.textEdit.toEditorPosition(int(source)));
    });

    m_reread.setSingleShot(true);
    m_reread.setInterval(RereadDelayMs);
    connect(&m_reread, &QTimer::timeout, this, &TManuscriptForm::readText);
    m_readStep.setSingleShot(true);
    m_readStep.setInterval(0);
    connect(&m_readStep, &QTimer::timeout, this, [this] { readStep(); });
    connect(&m_context.textEdit, &QPlainTextEdit::textChanged, this, &TManuscriptForm::textEdited);
    // The main window's title follows the file name (名前を付けて保存): so do the sheets.
    if (owner)
        connect(owner, &QWidget::windowTitleChanged, this, &TManuscriptForm::retitle);

    connect(&m_printer, &Printer::progressed, this, &TManuscriptForm::showProgress);
    connect(&m_printer, &Printer::jobEnded, this, &TManuscriptForm::jobEnded);
    PageView->setFocus();
}

TManuscriptForm::~TManuscriptForm() = default;

// The work's name: the file's without its .txt.
QString TManuscriptForm::title() const
{
    if (m_context.core.isUntitled())
        return QString();
    const QString name = QFileInfo(m_context.core.FileName).fileName();
    return name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive) ? name.chopped(4) : name;
}

QPageLayout TManuscriptForm::paperFor(const ManuscriptFormat& format)
{
    const QMarginsF margins(10, 10, 10, 10);
    if (format == ManuscriptFormat())
        return QPageLayout(QPageSize(QPageSize::JisB4), QPageLayout::Landscape, margins);
    if (format.grid && format.columns <= format.rows)
        return QPageLayout(QPageSize(QPageSize::JisB5), QPageLayout::Portrait, margins);
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, margins);
}

void TManuscriptForm::setFormat(const ManuscriptFormat& format)
{
    if (format == m_format)
        return;
    m_format = format;
    const int index = int(ManuscriptFormat::offered().indexOf(format));
    if (index >= 0 && FormatBox->currentIndex() != index) {
        const QSignalBlocker block(FormatBox);
        FormatBox->setCurrentIndex(index);
    }
    // The print dialog's paper was for the other format.
    m_paperChosen = false;
    PageView->setPaper(paperFor(m_format));
    if (isVisible()) {
        // The same place in the text, on the new sheets.
        const ManuscriptPage* shown = m_pages ? m_pages->page(m_page) : nullptr;
        m_caret = shown ? int(shown->start) : -1;
        readText();
    }
}

void TManuscriptForm::retitle()
{
    for (const auto& pages : {m_pages, m_reading})
        if (pages)
            pages->setTitle(title());
    PageView->update();
}

int TManuscriptForm::pageCount() const
{
    return m_pages ? m_pages->pageCount() : 1;
}

void TManuscriptForm::textEdited()
{
    // A read under way is of a text that is gone.
    m_readStep.stop();
    m_reading.reset();
    m_readLines.reset();
    // Nothing is read while the window is closed; opening reads afresh.
    if (isVisible())
        m_reread.start();
}

void TManuscriptForm::readText()
{
    m_reread.stop();
    m_readLines = m_context.textEdit.documentLines();
    if (m_preparing != Preparing::Nothing)
        m_readLines->keepCopy();
    m_reading = std::make_shared<ManuscriptPages>(m_readLines, title(), m_format);
    readStep();
}

void TManuscriptForm::readStep(qsizetype units)
{
    if (!m_reading)
        return;
    const bool done = m_reading->readMore(units);
    const bool found = m_caret >= 0 ? m_reading->index().settled(m_caret)
                                    : m_reading->index().pageCount() > m_page + 1;
    const bool adopted = m_reading != m_pages && (done || found);
    if (adopted) {
        m_pages = m_reading;
        if (m_caret >= 0)
            m_page = m_pages->pageOfSource(m_caret);
        m_caret = -1;
    }
    const bool forJob = m_preparing != Preparing::Nothing;
    if (!done) {
        m_readStep.start();
    } else {
        m_readStep.stop();
        m_reading.reset();
        m_readLines.reset();
    }
    showCount();
    showReading();
    // The sheet is drawn again only when it changed or its count became known.
    if (adopted || done)
        setPage(std::min(m_page, pageCount() - 1));
    if (done && m_whenCounted)
        std::exchange(m_whenCounted, nullptr)(m_pages->index().pageCount());
    if (done && forJob)
        jobTextRead();
}

// Where a read the user waits for has got to: the sheet asked for, or a job's text.
void TManuscriptForm::showReading()
{
    if (m_printer.printing())
        return;
    const bool waiting = m_reading && (m_preparing != Preparing::Nothing || m_reading != m_pages);
    if (!waiting || !m_readLines || m_readLines->size() == 0) {
        ProgressLabel->clear();
        return;
    }
    ProgressLabel->setText(QStringLiteral("読込中 %1%").arg(
        m_readLines->readUpTo() * 100 / m_readLines->size()));
}

// What is left of the read, at once: a job and its dialog need every sheet.
void TManuscriptForm::readAllNow()
{
    if (m_reread.isActive() || (!m_reading && (!m_pages || m_pages->stale())))
        readText();
    readStep(std::numeric_limits<qsizetype>::max() / 4);
}

// The sheets shown were read before an edit and the sheet to show was not laid out then: the
// text as it is now is read on to it a step at a time, and readStep shows it once found.
void TManuscriptForm::readOnToShownPage()
{
    m_caret = -1;
    if (!m_reading)
        readText();
}

void TManuscriptForm::showCount()
{
    const int count = pageCount();
    {
        const QSignalBlocker block(PageBox);
        PageBox->setRange(1, count);
    }
    const bool known = m_pages && m_pages->complete();
    PageCountLabel->setText(known ? QStringLiteral("/ %1").arg(count) : QStringLiteral("/ …"));
    setWindowTitle(QStringLiteral("原稿用紙 %1 / %2")
                       .arg(m_page + 1)
                       .arg(known ? QString::number(count) : QStringLiteral("…")));
}

// A closed window keeps nothing of the text; opening reads afresh. Running jobs have their own.
void TManuscriptForm::closeEvent(QCloseEvent* event)
{
    endPreparing();
    if (m_whenCounted)
        readAllNow(); // genko>> still owes its count
    m_reread.stop();
    m_readStep.stop();
    m_reading.reset();
    m_readLines.reset();
    m_pages.reset();
    PageView->showPage(nullptr, 0);
    QWidget::closeEvent(event);
}

void TManuscriptForm::showAtCaret()
{
    m_caret = m_context.textEdit.toDocumentPosition(m_context.textEdit.caretPosition());
    PageView->setZoom(m_context.state.ManuscriptZoom / 100.0);
    readText();
}

void TManuscriptForm::whenCounted(std::function<void(int sheets)> f)
{
    if (!m_reading && m_pages && m_pages->complete() && !m_pages->stale())
        f(m_pages->index().pageCount());
    else
        m_whenCounted = std::move(f);
}

void TManuscriptForm::setPage(int page)
{
    m_page = std::clamp(page, 0, pageCount() - 1);
    // The sheet shown stays until the read has found the one asked for.
    const bool waiting = m_pages && m_pages->stale() && !m_pages->laidOut(m_page);
    if (waiting)
        readOnToShownPage();
    showCount();
    {
        const QSignalBlocker block(PageBox);
        PageBox->setValue(m_page + 1);
    }
    if (!waiting || !m_pages->stale())
        PageView->showPage(m_pages, m_page);
    showReading();
}

// The format's paper where the printer the dialog opens on has it, otherwise A4 the same way
// round. What the dialog then chooses stays for this window, until the format changes.
void TManuscriptForm::preparePaper()
{
    if (m_paperChosen)
        return;
    m_paperChosen = true;
    QPrinter& printer = m_printer.settings();
    const QPageLayout wanted = paperFor(m_format);
    const QList<QPageSize> offered = QPrinterInfo(printer).supportedPageSizes();
    const bool has = std::any_of(offered.begin(), offered.end(), [&](const QPageSize& size) {
        return size.id() == wanted.pageSize().id();
    });
    printer.setPageSize(has ? wanted.pageSize() : QPageSize(QPageSize::A4));
    printer.setPageOrientation(wanted.orientation());
    PageView->setPaper(printer.pageLayout());
}

// A job draws its own sheets, from the copy of the text its read made (the index is kept).
std::shared_ptr<ManuscriptPages> TManuscriptForm::pagesForJob()
{
    return m_pages->detached();
}

// A job's read of the whole text, copying it as it goes, runs from the event loop like any
// other read; jobTextRead goes on once it is done.
void TManuscriptForm::readForJob()
{
    PrintButton->setEnabled(false);
    PdfButton->setEnabled(false);
    AbortButton->setEnabled(true);
    m_readStep.stop();
    m_reading.reset();
    readText();
}

void TManuscriptForm::endPreparing()
{
    if (m_preparing == Preparing::Nothing)
        return;
    m_preparing = Preparing::Nothing;
    if (!m_printer.printing())
        jobEnded(QString());
}

void TManuscriptForm::jobTextRead()
{
    const Preparing what = std::exchange(m_preparing, Preparing::Nothing);
    const DialogParent here(m_context.dialogs, this);
    const bool started = guarded(m_context.dialogs, [&] {
        if (what == Preparing::Pdf) {
            // The file is no printer's: it takes the format's own paper, whatever a print chose.
            QPrinter& printer = m_printer.settings();
            const QPageLayout before = printer.pageLayout();
            const QPageLayout paper = paperFor(m_format);
            printer.setPageSize(paper.pageSize());
            printer.setPageOrientation(paper.orientation());
            struct Restore
            {
                QPrinter& printer;
                QPageLayout layout;
                ~Restore() { printer.setPageLayout(layout); }
            } restore{printer, before};
            printer.setDocName(title());
            m_printer.save(pagesForJob(), m_pdfPath);
            startedJob();
            return;
        }
        preparePaper();
        m_printer.settings().setDocName(title());
        m_printRequest.pageRange = true;
        m_printRequest.maxPage = pageCount();
        m_printRequest.fromPage = 1;
        m_printRequest.toPage = pageCount();
        if (!m_printer.runPrintDialog(m_context.dialogs, m_printRequest))
            return;
        PageView->setPaper(m_printer.settings().pageLayout());
        m_printer.print(pagesForJob());
        startedJob();
    });
    if (!started || !m_printer.printing())
        jobEnded(QString());
}

void TManuscriptForm::PrintButtonClick()
{
    m_printer.requireInstalled();
    if (m_printer.printing() || m_preparing != Preparing::Nothing)
        throw PlatformError(Messages::Printing);
    m_preparing = Preparing::Print;
    readForJob();
}

void TManuscriptForm::PdfButtonClick()
{
    if (m_printer.printing() || m_preparing != Preparing::Nothing)
        throw PlatformError(Messages::Printing);
    Dialogs::FileRequest request;
    request.caption = QStringLiteral("PDF に保存");
    request.filters = {QStringLiteral("PDF (*.pdf)")};
    if (!m_context.core.isUntitled()) {
        const QFileInfo file(m_context.core.FileName);
        request.directory = file.absolutePath();
        request.fileName = file.completeBaseName() + QStringLiteral(".pdf");
    }
    const std::optional<QString> path = m_context.dialogs.saveFileName(request);
    if (!path)
        return;
    m_preparing = Preparing::Pdf;
    m_pdfPath = *path;
    readForJob();
}

void TManuscriptForm::AbortButtonClick()
{
    if (m_preparing != Preparing::Nothing) {
        endPreparing();
        return;
    }
    m_printer.abort();
}

void TManuscriptForm::startedJob()
{
    PrintButton->setEnabled(false);
    PdfButton->setEnabled(false);
    AbortButton->setEnabled(true);
    ProgressLabel->clear();
}

void TManuscriptForm::showProgress(int page, int pageCount)
{
    ProgressLabel->setText(QStringLiteral("%1 / %2 ページ").arg(page).arg(pageCount));
}

void TManuscriptForm::jobEnded(const QString& error)
{
    PrintButton->setEnabled(true);
    PdfButton->setEnabled(true);
    AbortButton->setEnabled(false);
    ProgressLabel->clear();
    if (!error.isEmpty()) {
        const DialogParent here(m_context.dialogs, this);
        m_context.dialogs.error(error);
    }
}
