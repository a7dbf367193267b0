#pragma once

// What the benchmark programs share: their start, figures printed one a line as
// "name value unit", the timers, and the generated document.
#include "app/TMainForm.h"
#include "platform/ScriptedDialogs.h"

#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace bench {

// Headless unless the caller chose a platform. Call before the application is made.
inline void useOffscreenPlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The absolute path of the file named first on the command line; empty, with the usage
// printed, when there is none.
inline QString fileArgument(int argc, char** argv, const char* usage)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s\n", usage);
        return {};
    }
    return QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
}

struct Headless
{
    Headless() { useOffscreenPlatform(); }
};

enum class Visibility { Hidden, Shown };

// The application and a real main window, its program folder in a temporary directory and
// dialogs answered from a script. A shown window is laid out and painted as the user's is.
template <typename App = QApplication> struct Program : private Headless // first: before app
{
    Program(int& argc, char** argv, Visibility visibility = Visibility::Hidden)
        : app(argc, argv), form(ProgramFolder{dir.path() + u'/'}, dialogs)
    {
        if (visibility == Visibility::Shown) {
            form.resize(900, 700);
            form.show();
            QApplication::processEvents();
        }
    }

    App app;
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    TMainForm form;
};

inline void print(const char* name, double value, const char* unit)
{
    std::printf("%s %.2f %s\n", name, value, unit);
    std::fflush(stdout);
}

inline void print(const QByteArray& name, double value, const char* unit)
{
    print(name.constData(), value, unit);
}

// This thread's CPU time, which other work on a shared machine disturbs less than wall time.
inline double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Wall time of each of rounds runs of f, sorted.
template <typename F> std::vector<double> sortedRunsMs(int rounds, F&& f)
{
    std::vector<double> runs;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        runs.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(runs.begin(), runs.end());
    return runs;
}

// The fastest run: the work's own cost, not the machine's other load.
template <typename F> double bestMs(int rounds, F&& f)
{
    return sortedRunsMs(rounds, f).front();
}

template <typename F> double medianMs(int rounds, F&& f)
{
    const std::vector<double> runs = sortedRunsMs(rounds, f);
    return runs[runs.size() / 2];
}

// 19 double-byte characters and CR LF: 40 CP932 bytes and one 猫 per line.
inline const QString kLine = QStringLiteral("吾輩は猫である。名前はまだ無い。どこで\r\n");

inline QString lineDocument(qsizetype megabytes)
{
    const qsizetype lines = megabytes * 1024 * 1024 / 40;
    QString text;
    text.reserve(lines * kLine.size() + 8);
    for (qsizetype i = 0; i < lines; ++i)
        text += kLine;
    return text;
}

} // namespace bench
