// The manuscript window on 2 MB and 50 MB documents with ruby: opening it by its command until
// the caret's sheet is painted (wall and CPU time) and until the whole text is read, the
// longest the event loop waited meanwhile, paging (each step painted), the memory it holds,
// and following an edit; right after an edit, turning far, PDF and print until their job begins;
// then saving a 1,000-sheet PDF and printing it, with the longest time the event loop waited
// from each click.
// Prints `name value unit`.
#include "BenchSupport.h"
#include "command/WriterCommands.h"
#include "platform/RichEdit.h"
#include "text/DocumentLines.h"
#include "tools/ManuscriptPages.h"
#include "tools/ManuscriptView.h"
#include "tools/Printer.h"
#include "tools/TManuscriptForm.h"

#include <QFile>
#include <QTest>
#include <QKeyEvent>
#include <QTimer>
#include <QToolButton>
#include <QSpinBox>

namespace {

// Every other line rubies on 吾輩 and 名前: about 40 CP932 bytes a line on average.
const QString RubyLine = QStringLiteral("｜吾輩《わがはい》は猫である。名前《なまえ》は\r\n");

QString rubyDocument(qsizetype megabytes)
{
    const qsizetype lines = megabytes * 1024 * 1024 / 40;
    QString text;
    text.reserve(lines * RubyLine.size() + 8);
    for (qsizetype i = 0; i < lines; ++i)
        text += (i % 2) ? bench::kLine : RubyLine;
    return text;
}

double residentMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

void runGenko(TMainForm& form)
{
    form.CommandEdit->setText(QStringLiteral("genko>>"));
    form.CommandEdit->setCaret(form.CommandEdit->length());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    form.CommandEditKeyDown(&enter);
}

// Calls start, then runs the event loop until done() holds; returns the longest time the loop
// waited, start itself included (a timer of interval 0 notes each turn).
template <typename S, typename F> double stallFrom(S&& start, F&& done)
{
    double longest = 0;
    QElapsedTimer gap;
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        longest = std::max(longest, gap.nsecsElapsed() / 1e6);
        gap.restart();
    });
    probe.start();
    gap.start();
    start();
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return std::max(longest, gap.nsecsElapsed() / 1e6);
}

// Right after an edit, before the window has read the text again: turning to a sheet not laid
// out before it, "PDF に保存" and 印刷 until their job has begun (then aborted), each from the
// click, with the longest time the event loop waited meanwhile.
void afterAnEdit(bench::Program<>& program, TManuscriptForm* window, const QByteArray& size)
{
    TMainForm& form = program.form;
    const auto edit = [&] {
        form.TextEdit->setCaret(0);
        form.TextEdit->insertPlainText(QStringLiteral("え"));
    };
    edit();
    const int far = window->pageCount() - 7;
    QElapsedTimer wall;
    wall.start();
    const double turn = stallFrom([&] { window->PageBox->setValue(far + 1); }, [&] {
        return !window->pages()->stale() && window->pages()->laidOut(far);
    });
    bench::print("genko_turn_after_edit_" + size, wall.nsecsElapsed() / 1e6, "ms");
    bench::print("genko_turn_after_edit_longest_stall_" + size, turn, "ms");

    bool began = false;
    const QMetaObject::Connection abort =
        QObject::connect(&window->printerObject(), &Printer::progressed, window, [&] {
        if (!began && window->printerObject().printing())
            window->AbortButtonClick();
        began = true;
    });
    const auto job = [&](const char* name, auto click) {
        edit();
        began = false;
        wall.restart();
        const double stall = stallFrom(click, [&] {
            return began && !window->printerObject().printing();
        });
        bench::print(QByteArray(name) + "_begun_after_edit_" + size, wall.nsecsElapsed() / 1e6,
                     "ms");
        bench::print(QByteArray(name) + "_after_edit_longest_stall_" + size, stall, "ms");
    };
    const QString pdf = program.dir.filePath(QStringLiteral("after-edit.pdf"));
    job("genko_pdf", [&] {
        program.dialogs.answerFile(pdf);
        window->PdfButton->click();
    });
    window->printerObject().setTarget(Printer::Target::PdfFile,
                                      program.dir.filePath(QStringLiteral("printed.pdf")));
    job("genko_print", [&] {
        program.dialogs.answerAccept(true);
        window->PrintButton->click();
    });
    QObject::disconnect(abort);
    window->printerObject().setTarget(Printer::Target::SystemPrinters);
}

// Runs the event loop until done() holds; returns the longest time between two of its turns.
template <typename F> double loopUntil(F&& done)
{
    double longest = 0;
    QElapsedTimer gap;
    gap.start();
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        longest = std::max(longest, gap.nsecsElapsed() / 1e6);
        gap.restart();
    }
    return longest;
}

void measure(bench::Program<>& program, qsizetype megabytes)
{
    TMainForm& form = program.form;
    form.TextEdit->setText(rubyDocument(megabytes));
    form.TextEdit->setCaret(form.TextEdit->length() / 2);
    // What the editor does after a new text (its journal, its line counts) is not the
    // window's: let it finish first.
    QTest::qWait(3000);
    const QByteArray size = QByteArray::number(megabytes) + "MB";
    const double before = residentMB();

    // The window is made once and reopened: the sheets of the last opening do not count.
    const std::shared_ptr<ManuscriptPages> earlier =
        form.ManuscriptForm ? form.ManuscriptForm->pages() : nullptr;
    QElapsedTimer opening;
    opening.start();
    const double cpuStart = bench::cpuMs();
    runGenko(form);
    const double openStall = opening.nsecsElapsed() / 1e6;
    TManuscriptForm* window = form.ManuscriptForm;
    // On screen: the window mapped and the caret's sheet painted.
    if (!QTest::qWaitForWindowExposed(window))
        std::fprintf(stderr, "the window was not shown\n");
    double longest = std::max(openStall, loopUntil([&] {
                                  return window->pages() && window->pages() != earlier;
                              }));
    window->PageView->repaint();
    bench::print("genko_first_page_" + size, opening.nsecsElapsed() / 1e6, "ms");
    bench::print("genko_first_page_cpu_" + size, bench::cpuMs() - cpuStart, "ms");
    longest = std::max(longest, loopUntil([&] { return window->pages()->complete(); }));
    bench::print("genko_all_read_" + size, opening.nsecsElapsed() / 1e6, "ms");
    bench::print("genko_open_longest_stall_" + size, longest, "ms");
    bench::print("genko_sheets_" + size, window->pageCount(), "sheets");

    std::vector<double> steps;
    for (int i = 0; i < 30; ++i) {
        QElapsedTimer step;
        step.start();
        QKeyEvent pageDown(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QCoreApplication::sendEvent(window->PageView, &pageDown);
        window->PageView->repaint();
        steps.push_back(step.nsecsElapsed() / 1e6);
    }
    std::sort(steps.begin(), steps.end());
    bench::print("genko_page_down_median_" + size, steps[steps.size() / 2], "ms");
    bench::print("genko_page_down_max_" + size, steps.back(), "ms");
    bench::print("genko_memory_growth_" + size, residentMB() - before, "MB");

    // Following an edit: the text is read again a moment after it, sheets shown meanwhile.
    const auto shown = window->pages();
    form.TextEdit->setCaret(0);
    form.TextEdit->insertPlainText(QStringLiteral("あ"));
    QElapsedTimer follow;
    follow.start();
    const double followStall = loopUntil(
        [&] { return window->pages() != shown && window->pages()->complete(); });
    bench::print("genko_follow_edit_" + size, follow.nsecsElapsed() / 1e6, "ms");
    bench::print("genko_follow_edit_longest_stall_" + size, followStall, "ms");
    afterAnEdit(program, window, size);
    window->close();

    // For reference: what the editor's own text() costs once the text changed, which any
    // reading of the whole text pays first.
    form.TextEdit->insertPlainText(QStringLiteral("い"));
    QElapsedTimer editorText;
    editorText.start();
    const double cpu = bench::cpuMs();
    const qsizetype length = form.TextEdit->text().size();
    bench::print("genko_editor_text_cpu_" + size, bench::cpuMs() - cpu, "ms");
    bench::print("genko_editor_text_" + size, editorText.nsecsElapsed() / 1e6, "ms");
    if (length == 0)
        std::fprintf(stderr, "no text\n");
    // What a print job copies of the same text before it begins.
    form.TextEdit->insertPlainText(QStringLiteral("う"));
    const double copyCpu = bench::cpuMs();
    const DocumentLines lines(form.TextEdit->document());
    const QString copy = lines.copy();
    bench::print("genko_job_copy_cpu_" + size, bench::cpuMs() - copyCpu, "ms");
    if (copy.size() != lines.size())
        std::fprintf(stderr, "the copy differs in length\n");
}

// The longest wait of the event loop while a job of about 1,000 sheets is saved as PDF, and
// printed, each from the click to the job's end.
void measurePrint(bench::Program<>& program)
{
    TMainForm& form = program.form;
    form.TextEdit->setText(rubyDocument(1)); // 26,214 lines: 1,311 sheets
    runGenko(form);
    TManuscriptForm* window = form.ManuscriptForm;
    bool ended = false;
    QObject::connect(&window->printerObject(), &Printer::jobEnded, window, [&] { ended = true; });
    const auto job = [&](const char* name, auto click) {
        ended = false;
        QElapsedTimer total;
        total.start();
        const double stall = stallFrom(click, [&] { return ended; });
        bench::print(QByteArray(name) + "_total", total.nsecsElapsed() / 1e6, "ms");
        bench::print(QByteArray(name) + "_longest_stall", stall, "ms");
    };
    job("genko_pdf", [&] {
        program.dialogs.answerFile(program.dir.filePath(QStringLiteral("sheets.pdf")));
        window->PdfButton->click();
    });
    bench::print("genko_pdf_sheets", window->pageCount(), "sheets");
    window->printerObject().setTarget(Printer::Target::PdfFile,
                                      program.dir.filePath(QStringLiteral("printed.pdf")));
    job("genko_print", [&] {
        program.dialogs.answerAccept(true);
        window->PrintButton->click();
    });
}

} // namespace

int main(int argc, char* argv[])
{
    bench::Program<> program(argc, argv, bench::Visibility::Shown);
    measure(program, 2);
    measure(program, 50);
    measurePrint(program);
    return 0;
}
