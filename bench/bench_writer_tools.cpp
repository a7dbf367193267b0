// The writer's tools on a 20 MB CP932 document: the CP932 audit, the writer's counts and the
// encoding detection of a file being opened, first as functions (CPU time of this thread,
// best of five runs), then as commands on the editor (wall time). Prints `name value unit`.
#include "BenchSupport.h"
#include "CommandFixture.h"
#include "core/Cp932Audit.h"
#include "core/WidthConversion.h"
#include "core/WriterCounts.h"
#include "document/EncodingDetection.h"
#include "platform/Cp932.h"
#include "platform/RichEdit.h"

#include <QApplication>
#include <QStringEncoder>

namespace {

template <typename F> double bestCpuMs(F&& f)
{
    double best = 1e300;
    for (int i = 0; i < 5; ++i) {
        const double start = bench::cpuMs();
        f();
        best = std::min(best, bench::cpuMs() - start);
    }
    return best;
}

// Keeps a result alive so the work is not optimised away.
volatile qsizetype g_sink = 0;

} // namespace

int main(int argc, char* argv[])
{
    bench::useOffscreenPlatform();
    QApplication app(argc, argv);
    const QString text = bench::lineDocument(20);
    const QByteArray cp932 = Cp932::encode(text).bytes;
    bench::print("document_chars", double(text.size()), "chars");
    bench::print("document_cp932", cp932.size() / 1048576.0, "MB");

    bench::print("check_sjis_clean_20MB", bestCpuMs([&] { g_sink = auditCp932(text).size(); }),
                 "ms");
    // One character CP932 lacks on every line: half a million entries, listed.
    QString spoilt = text;
    for (qsizetype i = 0; i < spoilt.size(); i += bench::kLine.size())
        spoilt[i] = QChar(0x00E9);
    bench::print("check_sjis_524k_problems_20MB", bestCpuMs([&] {
                     g_sink = auditCp932(spoilt).size();
                 }),
                 "ms");
    bench::print("check_sjis_524k_problems_listed_20MB", bestCpuMs([&] {
                     g_sink = auditListing(auditCp932(spoilt)).size();
                 }),
                 "ms");
    bench::print("refused_save_count_20MB",
                 bestCpuMs([&] { g_sink = Cp932::refusalCount(spoilt); }), "ms");

    bench::print("count_chars_20MB",
                 bestCpuMs([&] { g_sink = countForWriter(text).manuscriptPages; }), "ms");

    bench::print("zenkaku_20MB", bestCpuMs([&] { g_sink = toFullWidth(text).size(); }), "ms");
    bench::print("hankaku_20MB", bestCpuMs([&] { g_sink = toHalfWidth(text).size(); }), "ms");

    bench::print("detect_cp932_20MB",
                 bestCpuMs([&] { g_sink = qsizetype(detectForeignEncoding(cp932)); }), "ms");
    const QByteArray utf8 = text.toUtf8();
    bench::print("detect_utf8_30MB",
                 bestCpuMs([&] { g_sink = qsizetype(detectForeignEncoding(utf8)); }), "ms");
    // The worst case: a whole valid CP932 pass and a whole EUC-JP decode.
    QStringEncoder toEuc("EUC-JP");
    QByteArray euc;
    if (toEuc.isValid()) {
        euc = toEuc.encode(text);
        euc.append("\xC6\xFC\xCB\xDC"); // 日本: makes the bytes invalid CP932 at the very end
    }
    if (!euc.isEmpty())
        bench::print("detect_eucjp_20MB",
                     bestCpuMs([&] { g_sink = qsizetype(detectForeignEncoding(euc)); }), "ms");

    // The commands as Enter runs them on the editor's document: snapshot, work, output.
    CommandFixture editor;
    RichEdit& textEdit = editor.text();
    const auto command = [&](const QString& text) { return [&editor, text] { editor.run(text); }; };
    textEdit.setText(text);
    bench::print("check_sjis_command_20MB", bench::bestMs(3, command(u"check_sjis>>"_qs)), "ms");
    bench::print("count_chars_command_20MB", bench::bestMs(3, command(u"count_chars>>"_qs)), "ms");
    textEdit.setText(spoilt);
    bench::print("check_sjis_command_524k_problems_20MB",
                 bench::bestMs(3, command(u"check_sjis>>"_qs)), "ms");
    textEdit.setText(text);
    textEdit.selectAllText();
    bench::print("zenkaku_command_20MB", bench::bestMs(1, command(u"zenkaku>>"_qs)), "ms");
    textEdit.selectAllText();
    bench::print("hankaku_command_20MB", bench::bestMs(1, command(u"hankaku>>"_qs)), "ms");
    return 0;
}
