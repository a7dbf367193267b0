// Editing and include commands on generated Japanese documents of 2 MB and 20 MB (CP932
// bytes), each typed into the command editor of a real window and run with Enter.
#include "BenchSupport.h"
#include "app/TMainForm.h"
#include "platform/RichEdit.h"
#include "platform/ScriptedDialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <cstdio>

namespace {

using bench::print;

// Types the command and presses Enter; the time of the key press alone.
double run(TMainForm& form, const QString& command)
{
    form.CommandEdit->setText(command);
    form.CommandEdit->moveCursor(QTextCursor::End);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QElapsedTimer t;
    t.start();
    QApplication::sendEvent(form.CommandEdit, &press);
    return t.nsecsElapsed() / 1e6;
}

struct Case
{
    const char* name;
    const char* command;
    bool caretAtEnd; // else in the middle of the text
};

const Case kCases[] = {
    {"copy_40_middle", "copy=40>>", false},     {"cut_back_40_middle", "cut=-40>>", false},
    {"delete_back_1_end", "delete=-1>>", true}, {"include_append", "include=a.txt>x>>", false},
    {"copy_all", "copy=all>>", false},
};

} // namespace

int main(int argc, char** argv)
{
    bench::Program program(argc, argv);
    TMainForm& form = program.form;
    QDir(program.dir.path()).mkpath(QStringLiteral("include"));
    QFile block(program.dir.filePath(QStringLiteral("include/a.txt")));
    if (!block.open(QIODevice::WriteOnly))
        return 1;
    block.write("#define_x_\r\nL1\r\nL2\r\n#end_x_\r\n");
    block.close();

    double small[std::size(kCases)] = {};
    for (const qsizetype megabytes : {2, 20}) {
        const QString text = bench::lineDocument(megabytes);
        const QByteArray size = QByteArray::number(megabytes) + "MB";
        for (size_t i = 0; i < std::size(kCases); ++i) {
            const Case& c = kCases[i];
            form.TextEdit->setText(text);
            form.TextEdit->setCaret(c.caretAtEnd ? form.TextEdit->length()
                                                 : form.TextEdit->length() / 2);
            const double ms = run(form, QString::fromLatin1(c.command));
            print(QByteArray(c.name) + "_" + size, ms, "ms");
            if (megabytes == 2)
                small[i] = ms;
            else
                print(QByteArray(c.name) + "_growth_2_to_20MB", ms / small[i], "x");
        }
    }
    return program.dialogs.errors().isEmpty() ? 0 : 1;
}
