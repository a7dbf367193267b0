#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QPrinter;

// The print system (CUPS) behind the printer object. A job reaches a queue only here, as one
// finished file: whatever happens before that can still be dropped without trace.
namespace PrintSystem {

struct Option
{
    QByteArray name;
    QByteArray value;
    friend bool operator==(const Option&, const Option&) = default;
};
using Options = QList<Option>;

// What the dialogs chose on the printer, as job options: paper, copies, collation, sides,
// orientation, and the print system's own choices from the dialog (page ranges, pages per
// sheet, ...), in the form Qt itself would send them.
Options jobOptions(const QPrinter& printer);

// The queue a printer name stands for ("name/instance" prints on "name").
QString queueName(const QString& printerName);

// Queues the PDF file at path as one job; returns the job's id. Throws PlatformError with the
// print system's reason when the queue does not take it.
int submitPdf(const QString& printerName, const QString& path, const Options& options);

} // namespace PrintSystem
