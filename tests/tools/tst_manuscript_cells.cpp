// The cells the manuscript walk makes of half-width runs, of ! and ?, and of marks that belong
// to the character before them; the page index read from the source and the whole-text layout
// give the same cells.
#include "text/AozoraText.h"
#include "text/ManuscriptIndex.h"
#include "text/ManuscriptLayout.h"

#include <QTest>

namespace {

// "text/kind" per cell: U upright, P side by side upright, T turned.
QStringList described(const ManuscriptPage& page)
{
    QStringList out;
    for (const ManuscriptCell& c : page.cells) {
        const QChar kind = c.kind == CellKind::DigitPair     ? u'P'
                           : c.kind == CellKind::TurnedLatin ? u'T'
                                                             : u'U';
        out << page.text.mid(c.start, c.length) + u'/' + kind;
    }
    return out;
}

QStringList layoutCells(const QString& source)
{
    const AozoraText parsed = parseAozora(source);
    const ManuscriptLayout layout(parsed);
    ManuscriptPage page = layout.page(0);
    page.text = parsed.text;
    return described(page);
}

} // namespace

class TestManuscriptCells : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cells_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("cells");
        auto row = [](const char* name, const QString& source, const QStringList& cells) {
            QTest::newRow(name) << source << cells;
        };
        // 縦中横: digits two to a cell, upright, wherever they stand.
        row("year", QStringLiteral("2026年"), {"20/P", "26/P", "年/U"});
        row("odd digits", QStringLiteral("123"), {"12/P", "3/P"});
        row("percent", QStringLiteral("100%"), {"10/P", "0/P", "%/T"});
        row("decimal", QStringLiteral("3.14"), {"3/P", "./T", "14/P"});
        row("digits in a word", QStringLiteral("A4判"), {"A/T", "4/P", "判/U"});
        // ! and ? stand upright, a pair in one cell.
        row("!?", QStringLiteral("え!?"), {"え/U", "!?/P"});
        row("!!", QStringLiteral("!!"), {"!!/P"});
        row("?!", QStringLiteral("?!"), {"?!/P"});
        row("lone !", QStringLiteral("あ!"), {"あ/U", "!/P"});
        row("lone ?", QStringLiteral("?"), {"?/P"});
        row("three", QStringLiteral("!!!"), {"!!/P", "!/P"});
        row("after a word", QStringLiteral("Hey!?"), {"He/T", "y/T", "!?/P"});
        // Latin words keep their spaces, turned two to a cell.
        row("words", QStringLiteral("ab cd"), {"ab/T", " c/T", "d/T"});
        row("digits apart", QStringLiteral("12 34"), {"12/P", " /T", "34/P"});
        // A combining mark or variation selector stays in its base's cell.
        row("combining voiced mark", QStringLiteral("か\u3099き"), {"か\u3099/U", "き/U"});
        row("ideographic variation", QStringLiteral("葛\U000E0100城"),
            {"葛\U000E0100/U", "城/U"});
        row("variation selector", QStringLiteral("☺\uFE0E"), {"☺\uFE0E/U"});
        row("accent on Latin", QStringLiteral("e\u0301t"), {"e\u0301/T", "t/T"});
        row("mark on a pair", QStringLiteral("12\u20DD"), {"12\u20DD/P"});
    }

    void cells()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, cells);
        const ManuscriptIndex index(source);
        QCOMPARE(index.pageCount(), 1);
        QCOMPARE(described(index.page(0)), cells);
        QCOMPARE(layoutCells(source), cells);
    }

    // A page that begins inside a run of half-width characters goes on as the whole text does.
    void pageStartsInsideARun()
    {
        const QString source = QString(399, u'あ') + QStringLiteral("100%!?3.14");
        const ManuscriptIndex index(source);
        QCOMPARE(index.pageCount(), 2);
        QCOMPARE(described(index.page(1)),
                 (QStringList{"0/P", "%/T", "!?/P", "3/P", "./T", "14/P"}));
    }

    // The page's text lines up with the source it was read from, notation and all.
    void sourcesOfCells()
    {
        const QString source = QStringLiteral("前｜漢字《かんじ》後\n［＃改ページ］\n次《つぎ》");
        const ManuscriptIndex index(source);
        QCOMPARE(index.pageCount(), 2);
        for (int p = 0; p < 2; ++p) {
            const ManuscriptPage page = index.page(p);
            for (const ManuscriptCell& c : page.cells) {
                const auto after = std::upper_bound(
                    page.sources.cbegin(), page.sources.cend(), c.start,
                    [](qsizetype t, const AozoraAnchor& a) { return t < a.text; });
                QVERIFY(after != page.sources.cbegin());
                const qsizetype s = (after - 1)->source + (c.start - (after - 1)->text);
                QCOMPARE(source.mid(s, c.length), page.text.mid(c.start, c.length));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestManuscriptCells)
#include "tst_manuscript_cells.moc"
