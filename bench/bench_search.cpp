// Replace-all and forward search on generated Japanese documents of 2 MB and 20 MB (CP932
// bytes): the pure loop, the whole button press on a real window, and their growth. Each
// figure comes as wall time and as this thread's CPU time, which other work on a shared
// machine disturbs less; the growth ratios use CPU time.
#include "BenchSupport.h"
#include "app/TMainForm.h"
#include "platform/RichEdit.h"
#include "platform/ScriptedDialogs.h"
#include "tools/ReplaceAll.h"
#include "tools/TSearchForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <cstdio>
#include <ctime>

namespace {

using bench::cpuMs;
using bench::print;

// Runs work once and prints name (wall) and name_cpu; returns the CPU time.
template <typename F> double timed(const QByteArray& name, F&& work)
{
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = cpuMs();
    work();
    const double cpu = cpuMs() - cpu0;
    print(name, wall.nsecsElapsed() / 1e6, "ms");
    print(name + "_cpu", cpu, "ms");
    return cpu;
}

struct Figures
{
    double pure, button, search;
};

Figures measure(TMainForm& form, qsizetype megabytes)
{
    const QByteArray size = QByteArray::number(megabytes) + "MB";
    Figures f{};
    const QString text = bench::lineDocument(megabytes);
    qsizetype count = 0;
    f.pure = timed("replace_all_pure_" + size, [&] {
        count = replaceAll(text, 0, 0, QStringLiteral("猫"), QStringLiteral("ねこ")).count;
    });
    print("matches_" + size, double(count), "count");

    TSearchForm& search = *form.SearchForm;
    form.TextEdit->setText(text);
    search.SearchMemo->setPlainText(QStringLiteral("猫"));
    search.NewMemo->setPlainText(QStringLiteral("ねこ"));
    form.TextEdit->setCaret(0);
    f.button = timed("replace_all_button_" + size, [&] { search.SpeedButton4->click(); });

    // The only match is in the last line; the search starts at the top. The first press
    // takes the editor's text snapshot, a second one reuses it.
    form.TextEdit->setText(text + QStringLiteral("最後の一行"));
    search.SearchMemo->setPlainText(QStringLiteral("最後"));
    form.TextEdit->setCaret(0);
    f.search = timed("forward_search_last_" + size, [&] { search.SpeedButton1->click(); });
    form.TextEdit->setCaret(0);
    timed("forward_search_last_again_" + size, [&] { search.SpeedButton1->click(); });
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    bench::Program program(argc, argv);
    TMainForm& form = program.form;

    const Figures small = measure(form, 2);
    const Figures large = measure(form, 20);
    print("replace_all_pure_growth_2_to_20MB", large.pure / small.pure, "x");
    print("replace_all_button_growth_2_to_20MB", large.button / small.button, "x");
    print("forward_search_growth_2_to_20MB", large.search / small.search, "x");
    if (!program.dialogs.requests().isEmpty())
        print("unexpected_dialogs", double(program.dialogs.requests().size()), "count");
    return 0;
}
