// Reads a generated ~5 MB RTF document (Japanese in \'hh and \u, runs changing format every few
// words) and loads it into the text editor.
#include "BenchSupport.h"
#include "platform/Cp932.h"
#include "platform/RichEdit.h"
#include "platform/RtfReader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <sys/resource.h>

namespace {

// Writes each byte as \'hh. The cast keeps bytes from 0x80 up positive where char is signed, and
// the padding holds two digits, so 0x82 gives \'82 and 0x05 gives \'05.
QByteArray hexEscaped(const QByteArray& bytes)
{
    QByteArray out;
    for (const char c : bytes)
        out += "\\'" + QByteArray::number(uchar(c), 16).rightJustified(2, '0');
    return out;
}

QByteArray generate(qsizetype size)
{
    QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fnil\\fcharset128 "
        "\\'82\\'6c\\'82\\'72 \\'96\\'be\\'92\\'a9;}{\\f1\\fswiss\\fcharset0 Arial;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
        "\\viewkind4\\uc1\\pard\\f0\\fs21 ";
    const QByteArray sentence =
        hexEscaped(Cp932::encode(u"吾輩は猫である。名前はまだ無い。").bytes);
    int line = 0;
    // The size is tested between whole lines, so the result overshoots by up to one line and the
    // groups stay balanced.
    while (rtf.size() < size) {
        rtf += sentence;
        rtf += "{\\b\\cf1 \\'91\\'be\\'8e\\'9a}";
        rtf += "\\f1\\fs24 Latin words here \\f0\\fs21 ";
        rtf += "\\u26085?\\u26412?\\u35486?";
        rtf += (++line % 3 == 0) ? "\\par\r\n" : "\\line\r\n";
    }
    rtf += "}";
    return rtf;
}

// The worst case for runs: the format changes at every character.
QByteArray generateAlternating(qsizetype size)
{
    QByteArray rtf = "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}";
    while (rtf.size() < size)
        rtf += "\\b a\\b0 b\\cf1 c\\cf0 d\\par\r\n";
    rtf += "}";
    return rtf;
}

void print(const char* name, double value, const char* unit)
{
    std::printf("%s %.6g %s\n", name, value, unit);
}

} // namespace

int main(int argc, char** argv)
{
    bench::useOffscreenPlatform();
    QApplication app(argc, argv);
    const QByteArray rtf = generate(5 * 1024 * 1024);
    print("rtf_size", rtf.size() / 1048576.0, "MB");

    QElapsedTimer timer;
    timer.start();
    std::optional<RtfDocument> document = readRtf(rtf);
    print("rtf_read_5MB", timer.nsecsElapsed() / 1e6, "ms");
    if (!document)
        return 1;
    print("rtf_runs", document->runs.size(), "runs");

    RichEdit edit;
    edit.resize(800, 600);
    timer.restart();
    loadRtf(edit, *document);
    print("rtf_load_5MB", timer.nsecsElapsed() / 1e6, "ms");
    // grab() renders the widget at once, so the paint falls inside the timing without an event
    // loop.
    timer.restart();
    edit.show();
    edit.grab();
    print("rtf_first_paint", timer.nsecsElapsed() / 1e6, "ms");
    print("rtf_text_chars", edit.text().size() / 1e6, "Mchars");

    const QByteArray alternating = generateAlternating(5 * 1024 * 1024);
    timer.restart();
    document = readRtf(alternating);
    print("rtf_read_alternating_5MB", timer.nsecsElapsed() / 1e6, "ms");
    if (!document)
        return 1;
    print("rtf_alternating_runs", document->runs.size(), "runs");
    // The editor is by now shown and still holds the first document, so this load does not start
    // from the empty, hidden editor of the first one.
    timer.restart();
    loadRtf(edit, *document);
    print("rtf_load_alternating_5MB", timer.nsecsElapsed() / 1e6, "ms");

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes; it is the peak of the whole process, both documents
    // included.
    print("rtf_peak_rss", usage.ru_maxrss / 1024.0, "MB");
    return 0;
}
