// Cost of refreshing the context menu previews before a menu opens, with large texts on the
// clipboard and in the memory slots. Prints "name value unit" lines.
#include "BenchSupport.h"
#include "app/TMainForm.h"
#include "platform/ScriptedDialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

int main(int argc, char** argv)
{
    bench::Program program(argc, argv);
    TMainForm& form = program.form;
    for (int mb : {1, 10}) {
        const QString big(qsizetype(mb) * 1024 * 1024, QChar(u'字'));
        QApplication::clipboard()->setText(big);
        for (QString& slot : form.Core.MemorySlots)
            slot = big;
        std::printf("preview_refresh_%dMB %.2f ms\n", mb, bench::medianMs(5, [&] { form.refreshPreviews(); }));
    }
    return 0;
}
