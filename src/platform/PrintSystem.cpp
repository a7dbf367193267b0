/*
 * Turns the settings held by a QPrinter into CUPS options and sends a finished PDF to a queue as
 * one job. The job is created first with its options, then the file is streamed into it and the
 * document finished. A failure before the job exists just throws; a later one cancels the job and
 * then throws, so a returned id means CUPS took the whole file.
 */
#include "platform/PrintSystem.h"

#include "platform/PlatformError.h"

#include <QFile>
#include <QPageLayout>
#include <QPrintEngine>
#include <QPrinter>
#include <cups/cups.h>

namespace {
// Where Qt's print dialog keeps the print system's own options (qcups_p.h).
constexpr auto CupsOptionsProperty = QPrintEngine::PrintEnginePropertyKey(0xfe00);

[[noreturn]] void refuse(const QString& reason)
{
    throw PlatformError(QStringLiteral("プリンタに印刷できる状態ではありません\n") + reason);
}
} // namespace

namespace PrintSystem {

Options jobOptions(const QPrinter& printer)
{
    const QPageLayout layout = printer.pageLayout();
    Options options{{"media", layout.pageSize().key().toUtf8()}};
    if (printer.copyCount() > 1) {
        options.append(Option{"copies", QByteArray::number(printer.copyCount())});
        if (printer.collateCopies())
            options.append(Option{"Collate", "True"});
    }
    const bool portrait = layout.orientation() == QPageLayout::Portrait;
    switch (printer.duplex()) {
    case QPrinter::DuplexNone:
        options.append(Option{"sides", "one-sided"});
        break;
    case QPrinter::DuplexAuto:
        // Auto follows the orientation: a landscape page gets two-sided-short-edge.
        options.append(Option{"sides", portrait ? "two-sided-long-edge" : "two-sided-short-edge"});
        break;
    case QPrinter::DuplexLongSide:
        options.append(Option{"sides", "two-sided-long-edge"});
        break;
    case QPrinter::DuplexShortSide:
        options.append(Option{"sides", "two-sided-short-edge"});
        break;
    }
    if (!portrait)
        options.append(Option{"landscape", ""});
    if (QPrintEngine* engine = printer.printEngine()) {
        const QStringList pairs = engine->property(CupsOptionsProperty).toStringList();
        // An unpaired last string is skipped: five strings give two options. These come last on
        // purpose of order: cupsAddOption replaces an earlier value of the same name, so the
        // dialog's own choice wins.
        for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
            options.append(Option{pairs.at(i).toUtf8(), pairs.at(i + 1).toUtf8()});
    }
    return options;
}

QString queueName(const QString& printerName)
{
    // "office/draft" gives "office"; a name without a slash comes back whole.
    return printerName.section(u'/', 0, 0);
}

int submitPdf(const QString& printerName, const QString& path, const Options& options)
{
    QFile file(path);
    // Opened before the job is created, so an unreadable file leaves nothing in the queue.
    if (!file.open(QIODevice::ReadOnly))
        refuse(file.errorString());
    const QByteArray queue = queueName(printerName).toUtf8();

    cups_option_t* cupsOptions = nullptr;
    int count = 0;
    for (const Option& option : options)
        count =
            cupsAddOption(option.name.constData(), option.value.constData(), count, &cupsOptions);
    // No document name: the job carries none.
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.constData(), "", count, cupsOptions);
    // Freed before the result is checked, so the refusal below does not leak them.
    cupsFreeOptions(count, cupsOptions);
    if (job == 0)
        refuse(QString::fromUtf8(cupsLastErrorString()));

    bool sent = cupsStartDocument(CUPS_HTTP_DEFAULT, queue.constData(), job, nullptr,
                                  CUPS_FORMAT_PDF, 1) == HTTP_STATUS_CONTINUE;
    QByteArray chunk(256 * 1024, Qt::Uninitialized);
    // A 600 KB file goes out as 256, 256 and 88 KB. Both the end of the file and a read error stop
    // the loop with sent still true; file.error() tells them apart below.
    for (qint64 n; sent && (n = file.read(chunk.data(), chunk.size())) > 0;)
        sent = cupsWriteRequestData(CUPS_HTTP_DEFAULT, chunk.constData(), size_t(n)) ==
               HTTP_STATUS_CONTINUE;
    const bool finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.constData()) == IPP_STATUS_OK;
    if (!sent || !finished || file.error() != QFileDevice::NoError) {
        // Read before cancelling, which is a request of its own and would replace the last error.
        const QString reason = QString::fromUtf8(cupsLastErrorString());
        // A half-sent job must not print: take it out of the queue and its history.
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), job, 1);
        refuse(reason);
    }
    return job;
}

} // namespace PrintSystem
