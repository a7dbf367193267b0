// Opening and saving a 20 MB CP932 document, against iconv alone on the same bytes.
// Prints one figure per line: name value unit.
#include "BenchSupport.h"
#include "document/DocumentFile.h"
#include "platform/Cp932.h"
#include "platform/RichEdit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <iconv.h>

namespace {

using bench::bestMs;
using bench::print;

// Japanese prose with kana, kanji, full-width and ASCII, lines of about 40 characters.
QByteArray generate(qsizetype bytes)
{
    const QString line =
        QStringLiteral("吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。"
                       "ｶﾀｶﾅ ABC 123 ①～\r\n");
    const QByteArray encoded = Cp932::encode(line).bytes;
    QByteArray out;
    // Whole lines are added until the size is reached, so the result can overshoot by less than
    // one line, and the reserve covers that. At 85 bytes a line, 20 MB (20,971,520) takes 246,724
    // lines, 20 bytes over.
    out.reserve(bytes + encoded.size());
    while (out.size() < bytes)
        out += encoded;
    return out;
}

// Like the codec, iconv gets a fresh output buffer each time.
QByteArray runIconv(const char* to, const char* from, const QByteArray& in, qsizetype room)
{
    // The room must hold the whole result, as iconv is called once. Two bytes per CP932 byte are
    // enough for UTF-16, and CP932 needs no more than the UTF-16 size.
    QByteArray out(room, Qt::Uninitialized);
    iconv_t cd = iconv_open(to, from);
    char* src = const_cast<char*>(in.constData());
    size_t left = size_t(in.size());
    char* dst = out.data();
    size_t free = size_t(out.size());
    iconv(cd, &src, &left, &dst, &free);
    iconv_close(cd);
    // iconv lowers free by what it wrote: with room for 100 bytes and 30 left free, 70 are kept.
    out.truncate(out.size() - qsizetype(free));
    return out;
}

// The high-water mark of resident memory, which never falls, so it covers the conversions as well
// as the editor; -1 when it can't be read.
double peakMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

} // namespace

int main(int argc, char* argv[])
{
    bench::useOffscreenPlatform();
    QApplication app(argc, argv);
    // Run once and before any other use of the codec, so that what it sets up on first use stays
    // out of the figures below.
    print("cp932_tables", bestMs(1, [] { Cp932::decode("a"); }), "ms");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.txt"));
    const QString savePath = dir.filePath(QStringLiteral("saved.txt"));
    const QByteArray bytes = generate(20 * 1024 * 1024);
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }

    QString decoded;
    const double decodeMs = bestMs(3, [&] { decoded = Cp932::decode(bytes).text; });
    const double iconvDecodeMs =
        bestMs(3, [&] { runIconv("UTF-16LE", "CP932", bytes, bytes.size() * 2); });
    QByteArray encoded;
    const double encodeMs = bestMs(3, [&] { encoded = Cp932::encode(decoded).bytes; });
    // Makes its own copy, so decoded can be released before the editor opens the file.
    const QByteArray utf16In(reinterpret_cast<const char*>(decoded.utf16()), decoded.size() * 2);
    const double iconvEncodeMs =
        bestMs(3, [&] { runIconv("CP932", "UTF-16LE", utf16In, utf16In.size()); });
    decoded.clear();
    decoded.squeeze();
    print("decode_20MB", decodeMs, "ms");
    print("iconv_decode_20MB", iconvDecodeMs, "ms");
    // Below 1 the codec is faster than iconv: 30 ms against 60 ms gives 0.50.
    print("decode_vs_iconv", decodeMs / iconvDecodeMs, "x");
    print("encode_20MB", encodeMs, "ms");
    print("iconv_encode_20MB", iconvEncodeMs, "ms");
    print("encode_vs_iconv", encodeMs / iconvEncodeMs, "x");

    RichEdit edit;
    edit.resize(800, 600);
    edit.setWordWrap(true);
    edit.show();
    QApplication::processEvents();
    // One run, since a second would load over a full editor; repaint() paints at once, so the
    // first paint counts.
    const double openMs = bestMs(1, [&] {
        loadDocumentFile(edit, path);
        edit.viewport()->repaint();
    });
    print("open_20MB", openMs, "ms");
    const double saveMs = bestMs(1, [&] { writeEditorDocument(edit, savePath); });
    print("save_20MB", saveMs, "ms");
    QFile saved(savePath);
    saved.open(QIODevice::ReadOnly);
    print("save_identical", saved.readAll() == bytes ? 1 : 0, "bool");
    print("peak_rss", peakMb(), "MB");
    return 0;
}
