// find=…>> and check_style>> on a document: the folding, the matching and the style rules as
// functions (CPU time of this thread, best of three), then as commands on the editor (wall
// time, best of three). With a CP932 file as argument the figures are for that file; without,
// for generated prose of 2 and 20 MB. Prints `name value unit`.
#include "BenchSupport.h"
#include "CommandFixture.h"
#include "core/FoldedFind.h"
#include "core/KanaFold.h"
#include "core/StyleCheck.h"
#include "platform/Cp932.h"
#include "platform/Migemo.h"
#include "platform/RichEdit.h"

#include <QFile>

namespace {

template <typename F> double bestCpuMs(F&& f)
{
    double best = 1e300;
    for (int i = 0; i < 3; ++i) {
        const double start = bench::cpuMs();
        f();
        best = std::min(best, bench::cpuMs() - start);
    }
    return best;
}

volatile qsizetype g_sink = 0;

// Novel-like lines: indented paragraphs, dialogue, katakana words, digits of both widths, and
// now and then something the style check reports.
QString prose(qsizetype megabytes)
{
    static const QStringList lines{
        u"　吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。\r\n"_qs,
        u"「サーバーが落ちた……また？」\r\n"_qs,
        u"　ユーザーの数は２０２６年に３倍になった。ｶﾀｶﾅで書く人もいる。\r\n"_qs,
        u"「本当！　それは――すごい」\r\n"_qs,
        u"　何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。\r\n"_qs,
        u"『見て下さい』と彼は言った。\r\n"_qs,
        u"　サーバの設定を見てください。まさか！そんな。\r\n"_qs,
        u"字下げのない段落が、ときどき混じる…。\r\n"_qs,
    };
    const qsizetype target = megabytes * 1024 * 1024 / 2; // CP932 bytes, most characters two
    QString text;
    text.reserve(target + 64);
    for (qsizetype i = 0; text.size() < target; ++i)
        text += lines[i % lines.size()];
    return text;
}

void measure(const QString& text, const QByteArray& suffix)
{
    bench::print("document_chars" + suffix, double(text.size()), "chars");
    bench::print("fold" + suffix, bestCpuMs([&] { g_sink = foldForSearch(text).text.size(); }),
                 "ms");
    // Hiragana that finds the katakana words, in either width.
    const FoldedFind cat(u"さーば"_qs);
    bench::print("find_matches" + suffix, double(cat.matches(text).size()), "matches");
    bench::print("find" + suffix, bestCpuMs([&] { g_sink = cat.matches(text).size(); }), "ms");
    const FoldedFind frequent(u"。"_qs);
    const std::vector<TextMatch> many = frequent.matches(text);
    bench::print("find_frequent_matches" + suffix, double(many.size()), "matches");
    bench::print("find_frequent" + suffix,
                 bestCpuMs([&] { g_sink = frequent.matches(text).size(); }), "ms");
    bench::print("find_frequent_listed" + suffix,
                 bestCpuMs([&] { g_sink = findListing(text, frequent.matches(text)).size(); }),
                 "ms");
    const Migemo& migemo = Migemo::shared();
    if (migemo.isLoaded()) {
        FoldedFind romaji(u"neko"_qs);
        romaji.addReadings(migemo.query(u"neko"_qs));
        bench::print("find_romaji_matches" + suffix, double(romaji.matches(text).size()),
                     "matches");
        bench::print("find_romaji" + suffix,
                     bestCpuMs([&] { g_sink = romaji.matches(text).size(); }), "ms");
    }
    const std::vector<StyleFinding> findings = checkStyle(text, StyleRules(), {});
    bench::print("check_style_findings" + suffix, double(findings.size()), "findings");
    bench::print("check_style" + suffix,
                 bestCpuMs([&] { g_sink = checkStyle(text, StyleRules(), {}).size(); }), "ms");
    bench::print("check_style_listed" + suffix, bestCpuMs([&] {
                     g_sink = styleListing(text, checkStyle(text, StyleRules(), {})).size();
                 }),
                 "ms");

    // As Enter runs them: the editor's snapshot, the work, the list for the viewer.
    CommandFixture editor;
    editor.text().setText(text);
    const auto command = [&](const QString& c) { return [&editor, c] { editor.run(c); }; };
    bench::print("find_command" + suffix, bench::bestMs(3, command(u"find=ねこ>>"_qs)), "ms");
    if (migemo.isLoaded())
        bench::print("find_romaji_command" + suffix, bench::bestMs(3, command(u"find=neko>>"_qs)),
                     "ms");
    bench::print("check_style_command" + suffix, bench::bestMs(3, command(u"check_style>>"_qs)),
                 "ms");
}

} // namespace

int main(int argc, char* argv[])
{
    bench::useOffscreenPlatform();
    QApplication app(argc, argv);
    if (argc > 1) {
        QFile file(QString::fromLocal8Bit(argv[1]));
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        measure(Cp932::decode(file.readAll()).text, QByteArray());
        return 0;
    }
    // The first romaji search of a run loads the dictionary.
    bench::print("migemo_load",
                 bench::bestMs(1,
                               [] {
                                   const Migemo migemo(Migemo::defaultDictionary());
                                   g_sink = migemo.isLoaded();
                               }),
                 "ms");
    measure(prose(2), "_2MB");
    measure(prose(20), "_20MB");
    return 0;
}
