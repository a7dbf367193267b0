// Command scan: texts of growing size holding keywords and delimiters but no complete command.
// Prints `name value unit` lines, then the growth ratio per tenfold size.
#include "BenchSupport.h"
#include "app/TMainForm.h"
#include "command/CommandContext.h"
#include "command/CommandInterpreter.h"
#include "command/CommandScanner.h"
#include "platform/RichEdit.h"
#include "platform/ScriptedDialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

QString commandText(qsizetype size)
{
    // No ">>" anywhere, so nothing can complete; every other piece of the grammar is present.
    const QString piece = QStringLiteral("日本語の文 copy x=1> cut print=a> count_word alignment= ");
    QString text;
    text.reserve(size + piece.size());
    while (text.size() < size)
        text += piece;
    text.truncate(size);
    return text;
}

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// CPU time of this thread, best of a few runs: other work on the machine does not count.
double bestOf(int runs, const std::function<void()>& work)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const double start = threadCpuMs();
        work();
        best = std::min(best, threadCpuMs() - start);
    }
    return best;
}

} // namespace

int main(int argc, char* argv[])
{
    bench::Program program(argc, argv);
    TMainForm& form = program.form;

    const qsizetype sizes[] = {10'000, 100'000, 1'000'000, 10'000'000};
    const char* names[] = {"10KB", "100KB", "1MB", "10MB"};
    double previous = 0;
    for (int i = 0; i < 4; ++i) {
        const QString text = commandText(sizes[i]);
        const double scan = bestOf(3, [&] {
            CommandScanner scanner(text, commandTable());
            if (scanner.next(0))
                std::abort();
        });
        form.CommandEdit->setText(text);
        const double run = bestOf(3, [&] {
            CommandContext context(form.context());
            if (CommandInterpreter(context) != QStringLiteral("Empty"))
                std::abort();
        });
        std::printf("scan_%s %.2f cpu_ms\n", names[i], scan);
        std::printf("interpreter_run_%s %.2f cpu_ms\n", names[i], run);
        if (previous > 0)
            std::printf("scan_growth_%s %.1f x_per_10x_size\n", names[i], scan / previous);
        previous = scan;
    }
    return 0;
}
