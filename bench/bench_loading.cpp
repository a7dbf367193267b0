// Opening a large document file in a real main window, headless: how soon the first lines
// show, how soon the whole file is in, and how long the window stops answering on the way.
// Usage: bench_loading FILE (CP932; its text is also loaded as a UTF-8 file, utf8_* figures)
// Times are wall clock (what the user waits for); the worker thread runs beside the GUI
// thread. A stall is the longest single event the GUI thread handled while the file loaded;
// the heartbeat gap is the longest wait of a 10 ms timer, as a user's key press would see it.
// Prints one figure per line: name value unit.
#include "BenchSupport.h"
#include "app/TMainForm.h"
#include "document/DocumentLoader.h"
#include "platform/Cp932.h"
#include "platform/LargeBuffers.h"
#include "platform/RichEdit.h"
#include "platform/ScriptedDialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>

namespace {

void print(const char* name, double value, const char* unit)
{
    std::printf("%s %.2f %s\n", name, value, unit);
    std::fflush(stdout);
}

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double processCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Times every event the GUI thread handles at the outermost level, and notes the first paint
// of the text editor that shows text.
class MeasuredApplication : public QApplication
{
public:
    using QApplication::QApplication;

    QWidget* viewport = nullptr;
    QElapsedTimer clock;
    double firstTextPainted = -1;
    double longestEvent = 0;
    double longestEventCpu = 0;
    QByteArray longestEventName;

    bool notify(QObject* receiver, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (m_depth > 0) {
            ++m_depth;
            const bool handled = QApplication::notify(receiver, event);
            --m_depth;
            notePaint(receiver, type);
            return handled;
        }
        ++m_depth;
        const qint64 start = clock.nsecsElapsed();
        const double cpuStart = threadCpuMs();
        const bool handled = QApplication::notify(receiver, event);
        const double ms = (clock.nsecsElapsed() - start) / 1e6;
        --m_depth;
        if (ms > longestEvent) {
            longestEvent = ms;
            longestEventCpu = threadCpuMs() - cpuStart;
            longestEventName = QByteArray::number(int(type));
        }
        notePaint(receiver, type);
        return handled;
    }

    void notePaint(QObject* receiver, QEvent::Type type)
    {
        if (receiver == viewport && type == QEvent::Paint && firstTextPainted < 0 &&
            !static_cast<RichEdit*>(viewport->parentWidget())->document()->isEmpty())
            firstTextPainted = clock.nsecsElapsed() / 1e6;
    }

    void reset()
    {
        firstTextPainted = -1;
        longestEvent = 0;
        longestEventCpu = 0;
        clock.restart();
    }

private:
    int m_depth = 0;
};

} // namespace

int main(int argc, char** argv)
{
    mapLargeBuffers(); // as the program does
    bench::Program<MeasuredApplication> program(argc, argv, bench::Visibility::Shown);
    const QString source = bench::fileArgument(argc, argv, "bench_loading FILE");
    if (source.isEmpty())
        return 2;
    MeasuredApplication& app = program.app;
    TMainForm& form = program.form;
    ScriptedDialogs& dialogs = program.dialogs;
    const QString copy = program.dir.filePath(QStringLiteral("document.txt"));
    QFile::copy(source, copy);
    app.viewport = form.TextEdit->viewport();

    // In steps, as the program opens a large file.
    double heartbeatGap = 0;
    qint64 lastBeat = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(10);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = app.clock.nsecsElapsed();
        heartbeatGap = std::max(heartbeatGap, (now - lastBeat) / 1e6 - 10);
        lastBeat = now;
    });
    QEventLoop loop;
    QObject::connect(form.Loader, &DocumentLoader::loaded, &loop, &QEventLoop::quit);
    QObject::connect(form.Loader, &DocumentLoader::failed, &loop, &QEventLoop::quit);
    const double cpuStart = threadCpuMs();
    const double processStart = processCpuMs();
    app.reset();
    heartbeat.start();
    form.openDocument(copy);
    const double startCall = app.clock.nsecsElapsed() / 1e6;
    if (form.Loader->isLoading())
        loop.exec();
    const double loaded = app.clock.nsecsElapsed() / 1e6;
    heartbeat.stop();
    const double guiCpu = threadCpuMs() - cpuStart;
    const double processCpu = processCpuMs() - processStart;
    // The last piece's paint comes after the loaded signal.
    QApplication::processEvents();
    print("steps_first_text_visible", app.firstTextPainted, "ms");
    print("steps_fully_loaded", loaded, "ms");
    print("steps_longest_stall", std::max(app.longestEvent, startCall), "ms");
    print("steps_longest_stall_cpu", app.longestEventCpu, "ms");
    print("steps_longest_stall_event_type", app.longestEventName.toDouble(), "type");
    print("steps_heartbeat_gap", heartbeatGap, "ms");
    print("steps_gui_thread_cpu", guiCpu, "ms");
    print("steps_process_cpu", processCpu, "ms");

    // In one step, as smaller files still load, for comparison.
    form.TextEdit->clearText();
    QApplication::processEvents();
    form.Loader->setThreshold(qint64(1) << 40);
    const double oneCpuStart = threadCpuMs();
    app.reset();
    form.openDocument(copy);
    const double blocked = app.clock.nsecsElapsed() / 1e6;
    QApplication::processEvents();
    print("one_step_first_text_visible", app.firstTextPainted, "ms");
    print("one_step_longest_stall", std::max(app.longestEvent, blocked), "ms");
    print("one_step_gui_thread_cpu", threadCpuMs() - oneCpuStart, "ms");

    if (!dialogs.requests().isEmpty())
        print("unexpected_dialogs", double(dialogs.requests().size()), "count");

    // The same text as a UTF-8 file (half as large again for Japanese), offered and read as
    // UTF-8, in steps.
    const QString utf8Copy = program.dir.filePath(QStringLiteral("document-utf8.txt"));
    qint64 utf8Bytes = 0;
    {
        QFile in(copy);
        QFile out(utf8Copy);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
            return 1;
        utf8Bytes = out.write(Cp932::decode(in.readAll()).text.toUtf8());
    }
    form.TextEdit->clearText();
    QApplication::processEvents();
    form.Loader->setThreshold(DocumentLoader::DefaultThreshold);
    dialogs.clear();
    dialogs.answer(Dialogs::Answer::Yes);
    heartbeatGap = 0;
    app.reset();
    lastBeat = 0;
    heartbeat.start();
    form.openDocument(utf8Copy);
    const double utf8StartCall = app.clock.nsecsElapsed() / 1e6;
    if (form.Loader->isLoading())
        loop.exec();
    const double utf8Loaded = app.clock.nsecsElapsed() / 1e6;
    heartbeat.stop();
    print("utf8_file_size", utf8Bytes / 1048576.0, "MB");
    print("utf8_steps_fully_loaded", utf8Loaded, "ms");
    print("utf8_steps_longest_stall", std::max(app.longestEvent, utf8StartCall), "ms");
    print("utf8_steps_longest_stall_cpu", app.longestEventCpu, "ms");
    print("utf8_steps_heartbeat_gap", heartbeatGap, "ms");
    if (dialogs.requests().size() != 1 || dialogs.unusedAnswers() != 0)
        print("unexpected_dialogs", double(dialogs.requests().size()), "count");
    return 0;
}
