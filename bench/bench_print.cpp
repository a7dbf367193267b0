// Prints long documents through a print job as the print window runs it: the time until the
// finished job is handed over, the longest stretch the event loop was held up meanwhile, and
// the process's resident size before and at its peak during the job. The job goes to a
// private print system when one can run here (a queue writing to a file), to a PDF file
// otherwise.
// Usage: bench_print [LINES...]   (default: 20000 100000)
#include "BenchSupport.h"
#include "CupsServer.h"
#include "platform/RichEdit.h"
#include "tools/PrintJob.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

long statusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Starts the peak resident size afresh, so it shows the peak during the job.
void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

QString document(int lines)
{
    QString text;
    for (int i = 0; i < lines; ++i)
        text +=
            QStringLiteral("%1行目 吾輩は猫である。名前はまだ無い。\tどこで生れたか\r\n").arg(i);
    return text;
}

} // namespace

int main(int argc, char* argv[])
{
    bench::useOffscreenPlatform();
    CupsServer cups;
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("out.pdf"));
    const bool useCups = CupsServer::missing().isEmpty() && cups.start() &&
                         cups.addFileQueue(QStringLiteral("bench"), output);
    if (useCups)
        cups.setDefault(QStringLiteral("bench"));
    QApplication app(argc, argv);
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::atoi(argv[i]));
    if (counts.empty())
        counts = {20000, 100000};
    std::printf("# destination: %s\n", useCups ? "private CUPS queue" : "PDF file");

    for (int lines : counts) {
        RichEdit editor;
        editor.setWordWrap(false);
        editor.setText(document(lines));
        QPrinter printer(QPrinter::HighResolution);
        PrintJob::Destination destination;
        if (useCups) {
            printer.setPrinterName(QStringLiteral("bench"));
            destination.printerName = printer.printerName();
        } else {
            printer.setOutputFormat(QPrinter::PdfFormat);
            destination.pdfFile = output;
        }
        printer.setPageSize(QPageSize(QPageSize::A4));
        destination.options = PrintSystem::jobOptions(printer);

        const long before = statusKb("VmRSS:");
        resetPeakMemory();
        PrintJob job(editor, printer, destination);
        QElapsedTimer clock;
        qint64 last = 0, longest = 0;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        probe.setInterval(1);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        QEventLoop loop;
        QString error;
        QObject::connect(&job, &PrintJob::ended, [&](const QString& e) {
            error = e;
            loop.quit();
        });
        clock.start();
        probe.start();
        job.start();
        loop.exec();
        const double handOverMs = clock.nsecsElapsed() / 1e6;
        longest = std::max(longest, clock.nsecsElapsed() - last);
        probe.stop();
        if (!error.isEmpty()) {
            std::fprintf(stderr, "job failed: %s\n", qPrintable(error));
            return 1;
        }
        const QByteArray name = "print_" + QByteArray::number(lines) + "lines_";
        bench::print(name + "handover", handOverMs, "ms");
        bench::print(name + "longest_stall", longest / 1e6, "ms");
        // Resident size at the start (document and editor included) and its peak during the job.
        bench::print(name + "rss_before", before / 1024.0, "MB");
        bench::print(name + "peak_rss", statusKb("VmHWM:") / 1024.0, "MB");
        bench::print(name + "pages", job.pageCount(), "pages");
        if (useCups && !cups.waitUntilIdle(600000))
            std::fprintf(stderr, "the queue did not finish\n");
    }
    return 0;
}
