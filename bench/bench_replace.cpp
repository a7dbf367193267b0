// Replace-all of the most frequent character of a document file, through the search window of
// a real main window, headless. Usage: bench_replace FILE [SEARCH [REPLACEMENT]]
// (default 。 by ．). Prints the match count, the GUI thread's CPU time of the press and the
// repaint after it, and the wall time of the same.
#include "BenchSupport.h"
#include "app/TMainForm.h"
#include "document/DocumentLoader.h"
#include "platform/LargeBuffers.h"
#include "platform/RichEdit.h"
#include "platform/ScriptedDialogs.h"
#include "tools/ReplaceAll.h"
#include "tools/TSearchForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <cstdio>

int main(int argc, char** argv)
{
    mapLargeBuffers(); // as the program does
    bench::Program program(argc, argv, bench::Visibility::Shown);
    const QString source =
        bench::fileArgument(argc, argv, "bench_replace FILE [SEARCH [REPLACEMENT]]");
    if (source.isEmpty())
        return 2;
    const QString search = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("。");
    const QString replacement = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("．");
    TMainForm& form = program.form;
    ScriptedDialogs& dialogs = program.dialogs;

    const QString copy = program.dir.filePath(QStringLiteral("document.txt"));
    QFile::copy(source, copy);
    form.openDocument(copy);
    while (form.Loader->isLoading())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QApplication::processEvents();

    RichEdit& edit = *form.TextEdit;
    const QString before = edit.text();
    const qsizetype matches = replaceAll(before, 0, 0, search, replacement).count;
    bench::print("replace_all_frequent_matches", double(matches), "count");

    TSearchForm& window = *form.SearchForm;
    window.SearchMemo->setPlainText(search);
    window.NewMemo->setPlainText(replacement);
    edit.setCaret(0);
    QElapsedTimer wall;
    wall.start();
    const double start = bench::cpuMs();
    window.SpeedButton4->click();
    QApplication::processEvents();
    bench::print("replace_all_frequent", bench::cpuMs() - start, "ms");
    bench::print("replace_all_frequent_wall", wall.nsecsElapsed() / 1e6, "ms");

    // A run that did not replace what it should is no figure.
    const qsizetype left = edit.text().count(search);
    if (left != 0 && !replacement.contains(search))
        bench::print("replace_all_frequent_left_over", double(left), "count");
    if (!dialogs.requests().isEmpty())
        bench::print("unexpected_dialogs", double(dialogs.requests().size()), "count");
    return 0;
}
