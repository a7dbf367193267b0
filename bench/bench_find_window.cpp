// find=…>>, check_sjis>> and check_style>> in a shown main window on a document file, as Enter
// runs them: the longest the event loop waited from Enter until the viewer holds the listing
// (a timer of interval 0 notes each turn; also as the GUI thread's CPU time), that wall time, the findings counted and the lines
// the viewer was given. Usage: bench_find_window FILE [WORD] (WORD: ka, a short romaji word).
// Prints `name value unit`.
#include "BenchSupport.h"
#include "document/DocumentLoader.h"
#include "platform/LargeBuffers.h"
#include "platform/RichEdit.h"
#include "tools/TNewForm.h"

#include <QFile>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace {

void measure(TMainForm& form, const QString& command, const QByteArray& name)
{
    TNewForm* before = form.NewForm;
    form.CommandEdit->setText(command);
    form.CommandEdit->moveCursor(QTextCursor::End);
    QApplication::processEvents();
    double longest = 0, longestCpu = 0, cpuAt = bench::cpuMs();
    bool done = false;
    QElapsedTimer gap, wall;
    QTimer probe;
    probe.setInterval(0);
    // Wall time between turns, and this thread's CPU time between them: on a loaded machine a
    // gap can be the scheduler's, the CPU time is the window's own work.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        longest = std::max(longest, gap.nsecsElapsed() / 1e6);
        gap.restart();
        const double now = bench::cpuMs();
        longestCpu = std::max(longestCpu, now - cpuAt);
        cpuAt = now;
    });
    QTimer::singleShot(0, [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(form.CommandEdit, &press);
        done = true;
    });
    gap.start();
    wall.start();
    cpuAt = bench::cpuMs();
    probe.start();
    while (!done)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double ready = wall.nsecsElapsed() / 1e6;
    // The viewer's first paint is the window's too.
    QApplication::processEvents();
    longest = std::max(longest, gap.nsecsElapsed() / 1e6);
    longestCpu = std::max(longestCpu, bench::cpuMs() - cpuAt);
    probe.stop();
    bench::print(name + "_longest_stall", longest, "ms");
    bench::print(name + "_longest_stall_cpu", longestCpu, "ms");
    bench::print(name + "_listing_ready", ready, "ms");
    static const QRegularExpression count(QStringLiteral("(\\d+) (個|件)"));
    const auto m = count.match(form.CommandEdit->text());
    bench::print(name + "_findings", m.hasMatch() ? m.captured(1).toDouble() : 0, "findings");
    const bool opened = form.NewForm != before;
    bench::print(name + "_viewer_lines",
                 opened ? double(form.NewForm->NewEdit->document()->blockCount()) : 0, "lines");
    if (opened)
        form.NewForm->close();
}

} // namespace

int main(int argc, char** argv)
{
    mapLargeBuffers(); // as the program does
    bench::Program program(argc, argv, bench::Visibility::Shown);
    const QString path = bench::fileArgument(argc, argv, "bench_find_window FILE [WORD]");
    if (path.isEmpty())
        return 2;
    const QString word = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("ka");
    TMainForm& form = program.form;
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("document.txt"));
    QFile::copy(path, copy);
    form.openDocument(copy);
    while (form.Loader->isLoading())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // What the editor does after a new text (its journal, its line counts) is not the command's.
    QTest::qWait(2000);
    measure(form, QStringLiteral("find=%1>>").arg(word), "find_romaji");
    measure(form, QStringLiteral("check_sjis>>"), "check_sjis");
    measure(form, QStringLiteral("check_style>>"), "check_style");
    // A text as long, full of findings: a character CP932 lacks and half-width kana on every
    // line.
    const qsizetype length = form.TextEdit->text().size();
    const QString line = QStringLiteral("　ｶﾅで書いたé。\r\n");
    QString spoilt;
    spoilt.reserve(length + line.size());
    while (spoilt.size() < length)
        spoilt += line;
    form.TextEdit->setText(spoilt);
    QTest::qWait(2000);
    measure(form, QStringLiteral("check_sjis>>"), "check_sjis_full");
    measure(form, QStringLiteral("check_style>>"), "check_style_full");
    return 0;
}
