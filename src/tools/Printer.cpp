/*
 * Keeps one QPrinter, made on demand, that the dialogs edit and the jobs are built from. Dialogs
 * run through runDialog, which records the settings beforehand so that a choice confirmed during a
 * job can be undone. The print and save calls hand startJob a function that builds the job; it
 * refuses a second running job, connects the new one's signals to this object's and starts it. For
 * print, destination() turns the target into a PDF path or a named printer with its options, while
 * save uses the path it is given.
 */
#include "tools/Printer.h"

#include "core/Messages.h"
#include "platform/PlatformError.h"
#include "platform/PrintSystem.h"
#include "tools/PrintJob.h"

#include <QPrintEngine>
#include <QPrinterInfo>

namespace {

const QString NoPrinter = QStringLiteral("デフォルト プリンタが存在しません");
constexpr auto CupsOptionsProperty = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// Everything a printer dialog may change, to put back when its choice is refused.
class SavedSettings
{
public:
    explicit SavedSettings(QPrinter& printer)
        : m_printer(printer), m_format(printer.outputFormat()), m_name(printer.printerName()),
          m_file(printer.outputFileName()), m_layout(printer.pageLayout()),
          m_copies(printer.copyCount()), m_collate(printer.collateCopies()),
          m_duplex(printer.duplex()), m_color(printer.colorMode()), m_range(printer.printRange()),
          m_from(printer.fromPage()), m_to(printer.toPage()),
          m_cupsOptions(printer.printEngine()->property(CupsOptionsProperty))
    {
    }

    void restore()
    {
        // The format goes first: changing it replaces QPrinter's print engine, and the setters
        // below must reach the engine that stays.
        if (m_printer.outputFormat() != m_format)
            m_printer.setOutputFormat(m_format);
        // Naming a valid printer switches QPrinter to native output, so the name goes back only
        // when the saved format was native.
        if (m_format == QPrinter::NativeFormat && m_printer.printerName() != m_name)
            m_printer.setPrinterName(m_name);
        if (m_printer.outputFileName() != m_file)
            m_printer.setOutputFileName(m_file);
        m_printer.setPageLayout(m_layout);
        m_printer.setCopyCount(m_copies);
        m_printer.setCollateCopies(m_collate);
        m_printer.setDuplex(m_duplex);
        m_printer.setColorMode(m_color);
        m_printer.setPrintRange(m_range);
        m_printer.setFromTo(m_from, m_to);
        m_printer.printEngine()->setProperty(CupsOptionsProperty, m_cupsOptions);
    }

private:
    QPrinter& m_printer;
    QPrinter::OutputFormat m_format;
    QString m_name;
    QString m_file;
    QPageLayout m_layout;
    int m_copies;
    bool m_collate;
    QPrinter::DuplexMode m_duplex;
    QPrinter::ColorMode m_color;
    QPrinter::PrintRange m_range;
    int m_from;
    int m_to;
    QVariant m_cupsOptions;
};

} // namespace

Printer::Printer(QObject* parent) : QObject(parent) {}

Printer::~Printer() = default;

QPrinter& Printer::settings()
{
    if (!m_settings)
        m_settings = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_settings;
}

void Printer::setTarget(Target target, const QString& pdfPath)
{
    m_target = target;
    m_pdfPath = pdfPath;
    if (target == Target::PdfFile) {
        settings().setOutputFormat(QPrinter::PdfFormat);
        settings().setOutputFileName(pdfPath);
    }
}

void Printer::requireInstalled()
{
    // The PDF target passes without asking the print system; NoPrinter fails even where printers
    // are installed.
    const bool installed =
        m_target == Target::PdfFile ||
        (m_target == Target::SystemPrinters && !QPrinterInfo::availablePrinters().isEmpty());
    if (!installed)
        throw PlatformError(NoPrinter);
}

bool Printer::printing() const
{
    // An ended job stays in m_job until startJob replaces it, so a non-null pointer alone does not
    // mean printing.
    return m_job && m_job->running();
}

template <typename Run> bool Printer::runDialog(Run run)
{
    SavedSettings saved(settings());
    if (!run())
        return false;
    // The running job took its own copy of the settings; these are for the next one.
    if (printing()) {
        saved.restore();
        throw PlatformError(Messages::Printing);
    }
    return true;
}

bool Printer::runPrintDialog(Dialogs& dialogs, Dialogs::PrintRequest& request)
{
    // SavedSettings covers only the QPrinter; what the dialog wrote into the caller's request is
    // put back from this copy.
    const Dialogs::PrintRequest before = request;
    try {
        return runDialog([&] { return dialogs.printDialog(settings(), request); });
    } catch (const PlatformError&) {
        request = before;
        throw;
    }
}

bool Printer::runSetupDialog(Dialogs& dialogs)
{
    return runDialog([&] { return dialogs.printerSetup(settings()); });
}

template <typename Make> void Printer::startJob(Make make)
{
    if (printing())
        throw PlatformError(Messages::Printing);
    // make() may throw, as destination() does without a printer, so it runs before m_job changes
    // and the old job stays in place.
    PrintJob* job = make();
    // The last job may still be on the stack, ending.
    if (m_job)
        m_job->deleteLater();
    m_job = job;
    connect(m_job, &PrintJob::progressed, this, &Printer::progressed);
    connect(m_job, &PrintJob::ended, this, &Printer::jobEnded);
    m_job->start();
}

PrintJob::Destination Printer::destination()
{
    QPrinter& printer = settings();
    PrintJob::Destination destination;
    if (m_target == Target::PdfFile) {
        destination.pdfFile = m_pdfPath;
    } else {
        // QPrinter falls back to PDF output when it finds no printer, so the format is tested as
        // well as the name.
        if (printer.outputFormat() != QPrinter::NativeFormat || printer.printerName().isEmpty())
            throw PlatformError(NoPrinter);
        destination.printerName = printer.printerName();
        destination.options = PrintSystem::jobOptions(printer);
    }
    return destination;
}

void Printer::print(const RichEdit& editor)
{
    startJob([&] { return new PrintJob(editor, settings(), destination(), this); });
}

void Printer::print(std::shared_ptr<PageSource> pages)
{
    startJob([&] { return new PrintJob(std::move(pages), settings(), destination(), this); });
}

void Printer::save(std::shared_ptr<PageSource> pages, const QString& path)
{
    startJob([&] {
        // All pages, whatever range the last print dialog chose.
        QPrinter& printer = settings();
        const QPrinter::PrintRange range = printer.printRange();
        printer.setPrintRange(QPrinter::AllPages);
        // destination() is not used here, so neither the target nor an installed printer is
        // checked for a save.
        PrintJob::Destination saved;
        saved.savedFile = path;
        auto* job = new PrintJob(std::move(pages), printer, saved, this);
        printer.setPrintRange(range);
        return job;
    });
}

void Printer::abort()
{
    // This also guards the call below: printing() is false while m_job is null.
    if (!printing())
        throw PlatformError(Messages::NotPrinting);
    m_job->abort();
}
