// Manuscript paper on 2 and 50 MB documents with Aozora notation (ruby, dots, page breaks) and
// on the plain 50 MB document: reading the notation, the page index (of the whole-text model
// and read straight from the source), count_chars, one page laid out, and the memory each
// keeps. CPU time of this thread, best of three. Prints
// `name value unit`.
#include "BenchSupport.h"
#include "text/AozoraText.h"
#include "text/ManuscriptIndex.h"
#include "text/ManuscriptLayout.h"
#include "core/WriterCounts.h"

namespace {

template <typename F> double bestCpuMs(int rounds, F&& f)
{
    double best = 1e300;
    for (int i = 0; i < rounds; ++i) {
        const double start = bench::cpuMs();
        f();
        best = std::min(best, bench::cpuMs() - start);
    }
    return best;
}

volatile qsizetype g_sink = 0;

// Prose as a web novel writes it: about one ruby, one digit pair and some Latin per line, dots
// now and then, a page break every 200 lines. About 2 CP932 bytes per character.
QString notedDocument(qsizetype megabytes)
{
    const QString lines[] = {
        u"　｜吾輩《わがはい》は猫である。名前はまだ無い。\r\n"_qs,
        u"　どこで生れたか頓《とん》と見当がつかぬ。何でも薄暗いじめじめした所で\r\n"_qs,
        u"ニャーニャー泣いていた事だけは記憶している［＃「記憶」に傍点］。2026年、Qt 6.4で。\r\n"_qs,
        u"「書生というのは時々我々を捕《つかま》えて煮て食うという話である。」\r\n"_qs,
    };
    const QString pageBreak = u"［＃改ページ］\r\n"_qs;
    const qsizetype target = megabytes * 1024 * 1024 / 2;
    QString text;
    text.reserve(target + 256);
    for (qsizetype i = 0; text.size() < target; ++i) {
        text += lines[i % 4];
        if (i % 200 == 199)
            text += pageBreak;
    }
    return text;
}

void run(const QByteArray& name, const QString& source)
{
    bench::print("chars_" + name, double(source.size()), "chars");
    // What any reader that writes the text out anew pays at least: one copy of it.
    bench::print("copy_reference_" + name,
                 bestCpuMs(3,
                           [&] {
                               QString copy = source;
                               copy.detach();
                               g_sink = copy.size();
                           }),
                 "ms");
    bench::print("parse_" + name, bestCpuMs(3, [&] { g_sink = parseAozora(source).text.size(); }),
                 "ms");
    const AozoraText parsed = parseAozora(source);
    bench::print("parse_copy_" + name,
                 parsed.text.isSharedWith(source) ? 0.0 : parsed.text.capacity() * 2 / 1048576.0,
                 "MB");
    bench::print("annotations_" + name, double(parsed.annotations.size()), "count");
    bench::print("page_index_" + name,
                 bestCpuMs(3, [&] { g_sink = ManuscriptLayout(parsed).pageCount(); }), "ms");
    const ManuscriptLayout layout(parsed);
    bench::print("pages_" + name, layout.pageCount(), "pages");
    bench::print("page_index_memory_" + name,
                 layout.pageCount() * double(sizeof(ManuscriptLayout::PageStart)) / 1024.0, "KB");
    bench::print("count_chars_" + name,
                 bestCpuMs(3, [&] { g_sink = countForWriter(source).manuscriptPages; }), "ms");
    // The window's first page: the index, then the page holding a caret in the middle.
    bench::print("first_page_middle_" + name,
                 bestCpuMs(3,
                           [&] {
                               const ManuscriptLayout l(parseAozora(source));
                               g_sink = l.page(l.pageOf(l.text().text.size() / 2)).cells.size();
                           }),
                 "ms");
    // What the window does: the page index straight from the source, then the page at the
    // caret laid out from its own lines.
    bench::print("source_index_" + name,
                 bestCpuMs(3, [&] { g_sink = ManuscriptIndex(source).pageCount(); }), "ms");
    const ManuscriptIndex index(source);
    bench::print("source_index_pages_" + name, index.pageCount(), "pages");
    bench::print("source_index_memory_" + name,
                 index.pageCount() * double(sizeof(ManuscriptIndex::PageStart)) / 1024.0, "KB");
    bench::print("source_first_page_middle_" + name,
                 bestCpuMs(3,
                           [&] {
                               const ManuscriptIndex i(source);
                               g_sink = i.page(i.pageOfSource(source.size() / 2)).cells.size();
                           }),
                 "ms");
    const int middle = layout.pageCount() / 2;
    bench::print("source_one_page_" + name,
                 bestCpuMs(5,
                           [&] {
                               for (int p = middle; p < middle + 10 && p < index.pageCount(); ++p)
                                   g_sink = index.page(p).cells.size();
                           }) *
                     100,
                 "us");
    bench::print("one_page_" + name,
                 bestCpuMs(5,
                           [&] {
                               for (int p = middle; p < middle + 10 && p < layout.pageCount(); ++p)
                                   g_sink = layout.page(p).cells.size();
                           }) *
                     100, // ms for ten pages -> us for one
                 "us");
}

} // namespace

int main()
{
    run("2MB", notedDocument(2));
    run("50MB", notedDocument(50));
    run("plain_50MB", bench::lineDocument(50));
    return 0;
}
