// Replace-all of the most frequent character of a document file, through the search window of
// a real main window, headless. Usage: bench_replace FILE|lines:MB [SEARCH [REPLACEMENT]]
// (default 。 by ．; lines:MB is the generated document of that size, two 。 a line instead
// of the corpus file's one per 35 bytes). Prints the match count, the GUI thread's CPU time
// of the press and the repaint after it, and the wall time of the same.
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
    const QString file =
        bench::fileArgument(argc, argv, "bench_replace FILE|lines:MB [SEARCH [REPLACEMENT]]");
    if (file.isEmpty())
        return 2;
    const QByteArray what(argv[1]);
    const QString search = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("。");
    const QString replacement = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("．");
    bench::Program program(argc, argv, bench::Visibility::Shown);
    TMainForm& form = program.form;
    ScriptedDialogs& dialogs = program.dialogs;

    RichEdit& edit = *form.TextEdit;
    if (what.startsWith("lines:")) {
        edit.setText(bench::lineDocument(what.mid(6).toLongLong()));
    } else {
        const QString copy = program.dir.filePath(QStringLiteral("document.txt"));
        QFile::copy(file, copy);
        form.openDocument(copy);
        while (form.Loader->isLoading())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QApplication::processEvents();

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
