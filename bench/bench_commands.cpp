// Speed of the commands that walk the whole document; one figure per line: name value unit.
#include "BenchSupport.h"
#include "CommandFixture.h"
#include "command/WordCount.h"
#include "platform/Cp932.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

using bench::bestMs;
using bench::print;

// About megabytes of CP932 text in lines of mixed Japanese and ASCII.
QString corpus(int megabytes)
{
    const QString line =
        QStringLiteral("吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。"
                       "The quick brown fox jumps over the lazy dog 0123456789.\n");
    const qsizetype lineBytes = Cp932::byteLength(line) + 1; // CR LF on disk
    const qsizetype lines = qsizetype(megabytes) * 1024 * 1024 / lineBytes;
    QString text;
    text.reserve(line.size() * lines);
    for (qsizetype i = 0; i < lines; ++i)
        text += line;
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    bench::useOffscreenPlatform();
    QApplication app(argc, argv);
    const QString text = corpus(20);
    volatile qsizetype sink = 0;

    print("count_word_20MB_frequent",
          bestMs(5, [&] { sink = countOccurrences(text, QStringLiteral("の")); }), "ms");
    print("count_word_20MB_ascii",
          bestMs(5, [&] { sink = countOccurrences(text, QStringLiteral("fox")); }), "ms");
    print("count_word_20MB_absent",
          bestMs(5, [&] { sink = countOccurrences(text, QStringLiteral("見つからない語")); }),
          "ms");

    // The whole command as Enter runs it: snapshot of the document, count, output.
    CommandFixture editor;
    editor.text().setText(text);
    const auto runCommand = [&] { editor.run(QStringLiteral("count_word=猫>>")); };
    // The first run takes the document's text snapshot, as after every edit; later runs reuse it.
    print("count_word_command_20MB_after_edit", bestMs(1, runCommand), "ms");
    print("count_word_command_20MB_repeated", bestMs(5, runCommand), "ms");
    (void)sink;
    return 0;
}
