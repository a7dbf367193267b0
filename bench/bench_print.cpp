// Prints a long document to a PDF file: layout pass, painting pass, whole job.
#include "BenchSupport.h"
#include "platform/RichEdit.h"
#include "tools/DocumentPrinter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPrinter>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char* argv[])
{
    bench::useOffscreenPlatform();
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 100000;
    QString text;
    for (int i = 0; i < lines; ++i)
        text +=
            QStringLiteral("%1行目 吾輩は猫である。名前はまだ無い。\tどこで生れたか\r\n").arg(i);
    RichEdit editor;
    editor.setWordWrap(false);
    editor.setText(text);

    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("bench.pdf")));
    printer.setPageSize(QPageSize(QPageSize::A4));

    QElapsedTimer timer;
    timer.start();
    DocumentPrinter job(printer, editor);
    job.layOut([] { return false; });
    const qint64 layoutMs = timer.restart();
    job.paint();
    const qint64 paintMs = timer.elapsed();
    std::printf("print_layout_%dlines %lld ms\n", lines, static_cast<long long>(layoutMs));
    std::printf("print_paint_%dlines %lld ms\n", lines, static_cast<long long>(paintMs));
    std::printf("print_pages_%dlines %d pages\n", lines, job.pageCount());
    return 0;
}
