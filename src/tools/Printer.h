#pragma once

#include "platform/Dialogs.h"
#include "tools/PrintJob.h"

#include <QObject>
#include <QPrinter>
#include <QString>
#include <memory>

class PageSource;
class PrintJob;
class RichEdit;

// The printer object of the process: the printer chosen with its settings, which stay for the
// next job, and at most one job at a time.
class Printer : public QObject
{
    Q_OBJECT
public:
    // Where jobs go: the system's printers (the program's own choice), a PDF file as if it
    // were an installed printer, or nowhere, as on a machine without printers.
    enum class Target { SystemPrinters, PdfFile, NoPrinter };

    explicit Printer(QObject* parent = nullptr);
    ~Printer() override;

    void setTarget(Target target, const QString& pdfPath = {});
    // Made at first use: asking the print system for its printers can take a while.
    QPrinter& settings();

    // Throws PlatformError "デフォルト プリンタが存在しません" when there is no printer.
    void requireInstalled();
    bool printing() const;

    // Runs a printer dialog on the settings. A choice confirmed while a job runs is refused
    // with "印刷中" and the settings stay as they were. False when cancelled.
    bool runPrintDialog(Dialogs& dialogs, Dialogs::PrintRequest& request);
    bool runSetupDialog(Dialogs& dialogs);

    // Begins a job of the editor's lines with the current settings; it runs from the event
    // loop until it is handed over, fails or is aborted.
    void print(const RichEdit& editor);
    // The same for ready-made pages.
    void print(std::shared_ptr<PageSource> pages);
    // Writes the pages as a PDF document to path in the settings' paper, as a job that can be
    // aborted like any other; path is replaced only by the finished file.
    void save(std::shared_ptr<PageSource> pages, const QString& path);
    // Throws PlatformError "プリンタに印刷できる状態ではありません" when no job is running.
    void abort();

Q_SIGNALS:
    void progressed(int page, int pageCount);
    // The job ended: handed over or aborted (empty error), or failed.
    void jobEnded(const QString& error);

private:
    template <typename Run> bool runDialog(Run run);
    template <typename Make> void startJob(Make make);
    PrintJob::Destination destination();

    std::unique_ptr<QPrinter> m_settings;
    Target m_target = Target::SystemPrinters;
    QString m_pdfPath;
    PrintJob* m_job = nullptr;
};
