// Autosave and interval backup ticks on generated Japanese documents of 2 MB and 20 MB (CP932
// bytes), each tick measured on a real window as the timer delivers it.
#include "BenchSupport.h"
#include "app/TMainForm.h"
#include "platform/RichEdit.h"
#include "platform/ScriptedDialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

// Best of three: the figure is the tick's own cost, not the machine's other load.
double tickMs(QTimer* timer, RichEdit& edit)
{
    double best = 1e300;
    for (int i = 0; i < 3; ++i) {
        edit.setModified(true);
        QElapsedTimer t;
        t.start();
        QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    bench::Program program(argc, argv);
    TMainForm& form = program.form;
    form.Core.FileName = program.dir.path() + QStringLiteral("/doc.txt");
    for (const qsizetype mb : {2, 20}) {
        form.TextEdit->setText(bench::lineDocument(mb));
        const double save = tickMs(form.SaveTimer, *form.TextEdit);
        const double backup = tickMs(form.BackupTimer, *form.TextEdit);
        std::printf("autosave_tick_%lldMB %.1f ms\n", static_cast<long long>(mb), save);
        std::printf("backup_tick_%lldMB %.1f ms\n", static_cast<long long>(mb), backup);
        std::fflush(stdout);
    }
    if (!program.dialogs.errors().isEmpty())
        std::fprintf(stderr, "write failed: %s\n", qPrintable(program.dialogs.errors().first()));
    return program.dialogs.errors().isEmpty() ? 0 : 1;
}
