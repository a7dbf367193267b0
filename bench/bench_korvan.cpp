// The whole program on one document file: a real main window, headless, opens a copy of the
// file and runs the user's operations on it. Usage: bench_korvan FILE [long]
// With "long", only typing in a long line is measured (wrap off, then on).
// Each figure is this thread's CPU time (a shared machine disturbs it less than wall time);
// memory comes from /proc/self/status. Prints one figure per line: name value unit.
#include "BenchSupport.h"
#include "app/TMainForm.h"
#include "document/DocumentLoader.h"
#include "platform/LargeBuffers.h"
#include "platform/RichEdit.h"
#include "platform/ScriptedDialogs.h"
#include "tools/TSearchForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <vector>

namespace {

using bench::cpuMs;
using bench::print;

template <typename F> double timed(const char* name, F&& work)
{
    const double start = cpuMs();
    work();
    const double ms = cpuMs() - start;
    print(name, ms, "ms");
    return ms;
}

double statusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toDouble();
    return 0;
}

// Presses Enter in the command editor on the given command, as a user would.
void runCommand(TMainForm& form, const QString& command)
{
    form.CommandEdit->setText(command);
    form.CommandEdit->moveCursor(QTextCursor::End);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(form.CommandEdit, &press);
}

// Real key events at the caret, each followed by the repaint it causes; median and p95.
void typing(TMainForm& form, const char* prefix, int keys)
{
    std::vector<double> times;
    QWidget* target = form.TextEdit;
    for (int i = 0; i < keys; ++i) {
        const double start = cpuMs();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("あ"));
        QApplication::sendEvent(target, &press);
        QApplication::processEvents();
        times.push_back(cpuMs() - start);
    }
    std::sort(times.begin(), times.end());
    const QByteArray name(prefix);
    print((name + "_median").constData(), times[times.size() / 2], "ms");
    print((name + "_p95").constData(), times[size_t(times.size() * 95 / 100)], "ms");
}

void openCopy(TMainForm& form, const QString& source, const QString& copy)
{
    QFile::remove(copy);
    QFile::copy(source, copy);
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    // A large file loads in steps, decoded on a worker thread: the figure is the GUI thread's
    // share until the whole file is in; the process's, with the worker, comes after it.
    timed("open_to_first_paint", [&] {
        form.openDocument(copy);
        while (form.Loader->isLoading())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QApplication::processEvents();
    });
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    print("open_process_cpu",
          ms(after.ru_utime) + ms(after.ru_stime) - ms(before.ru_utime) - ms(before.ru_stime),
          "ms");
}

void longLines(TMainForm& form, const QString& source, const QString& copy)
{
    openCopy(form, source, copy);
    form.TextEdit->setWordWrap(false);
    QApplication::processEvents();
    // The end of the first long line.
    form.TextEdit->setCaret(form.TextEdit->find(QStringLiteral("\r\n"), 0));
    typing(form, "long_line_typing_wrap_off", 10);
    form.TextEdit->setWordWrap(true);
    QApplication::processEvents();
    typing(form, "long_line_typing_wrap_on", 10);
}

void everything(TMainForm& form, const QString& source, const QString& copy)
{
    openCopy(form, source, copy);
    print("vm_hwm_after_open", statusKb("VmHWM") / 1024, "MB");
    print("vm_rss_after_open", statusKb("VmRSS") / 1024, "MB");
    timed("save", [&] { form.SaveButtonClick(); });

    form.TextEdit->setWordWrap(false);
    QApplication::processEvents();
    timed("count_all_words", [&] { runCommand(form, QStringLiteral("count_all_words>>")); });
    timed("count_all_lines_wrap_off",
          [&] { runCommand(form, QStringLiteral("count_all_lines>>")); });
    timed("count_word_frequent", [&] { runCommand(form, QStringLiteral("count_word=の>>")); });

    TSearchForm& search = *form.SearchForm;
    search.SearchMemo->setPlainText(QStringLiteral("終わりの印"));
    form.TextEdit->setCaret(0);
    timed("forward_search_last", [&] { search.SpeedButton1->click(); });

    search.SearchMemo->setPlainText(QStringLiteral("ﾈｺ"));
    search.NewMemo->setPlainText(QStringLiteral("ねこ"));
    form.TextEdit->setCaret(0);
    timed("replace_all", [&] {
        search.SpeedButton4->click();
        QApplication::processEvents();
    });

    timed("alignment_center", [&] {
        runCommand(form, QStringLiteral("alignment=center>>"));
        QApplication::processEvents();
    });
    runCommand(form, QStringLiteral("alignment=left>>"));

    form.TextEdit->setCaret(form.TextEdit->length());
    QApplication::processEvents();
    typing(form, "typing_end_wrap_off", 60);

    form.TextEdit->setWordWrap(true);
    QElapsedTimer wall;
    wall.start();
    timed("count_all_lines_wrap_on", [&] {
        runCommand(form, QStringLiteral("count_all_lines>>"));
        QApplication::processEvents();
    });
    // Lines are broken on two threads: the wall-clock time is what the user waits.
    print("count_all_lines_wrap_on_wall", wall.nsecsElapsed() / 1e6, "ms");
    // Again after a small edit in the middle and a caret move: only that line is broken anew.
    form.TextEdit->setCaret(form.TextEdit->length() / 2);
    QApplication::processEvents();
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("あ"));
        QApplication::sendEvent(form.TextEdit, &press);
        QApplication::processEvents();
    }
    form.TextEdit->setCaret(0);
    QApplication::processEvents();
    timed("count_all_lines_wrap_on_after_edit", [&] {
        runCommand(form, QStringLiteral("count_all_lines>>"));
        QApplication::processEvents();
    });
    // A narrower window: every line is broken anew, as after any resize or font change.
    form.resize(form.width() - 57, form.height());
    QApplication::processEvents();
    timed("count_all_lines_wrap_on_after_resize", [&] {
        runCommand(form, QStringLiteral("count_all_lines>>"));
        QApplication::processEvents();
    });
    if (const LineBreaker* breaker = form.TextEdit->lineBreaker())
        print("display_lines_sent_to_layout",
              100.0 * double(breaker->refused()) /
                  double(std::max<qint64>(1, breaker->taken() + breaker->refused())),
              "%");
    QApplication::processEvents();
    print("vm_rss_end_at_once", statusKb("VmRSS") / 1024, "MB");
    // Steady: the editor frees off-screen line layouts a moment after a resize or wrap change.
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    print("vm_hwm_end", statusKb("VmHWM") / 1024, "MB");
    print("vm_rss_end", statusKb("VmRSS") / 1024, "MB");
}

} // namespace

int main(int argc, char** argv)
{
    mapLargeBuffers(); // as the program does
    bench::Program program(argc, argv, bench::Visibility::Shown);
    const QString source = bench::fileArgument(argc, argv, "bench_korvan FILE [long]");
    if (source.isEmpty())
        return 2;
    TMainForm& form = program.form;
    ScriptedDialogs& dialogs = program.dialogs;
    const QString copy = program.dir.filePath(QStringLiteral("document.txt"));
    if (argc > 2 && QByteArray(argv[2]) == "long")
        longLines(form, source, copy);
    else
        everything(form, source, copy);
    if (!dialogs.requests().isEmpty())
        print("unexpected_dialogs", double(dialogs.requests().size()), "count");
    return 0;
}
