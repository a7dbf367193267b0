#include "text/AozoraText.h"
#include "text/ManuscriptLayout.h"
#include "core/WriterCounts.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>

namespace {

struct PlacedCell
{
    int page, column, row;
    qsizetype start, length;
    CellKind kind;
};

// The paper rules written out the long way, independently of the layout: the text cut into
// lines, lines cut at page breaks, pieces into units, units into columns, columns into pages.
QList<PlacedCell> modelLayout(const AozoraText& parsed, int* pageCount)
{
    const QString& text = parsed.text;
    struct Line
    {
        qsizetype start, end;
    };
    QList<Line> lines;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        lines.append({start, end});
        start = end;
        if (start < text.size())
            start += text.mid(start, 2) == u"\r\n"_qs ? 2 : 1;
    }
    struct Column
    {
        bool breakBefore = false;
        QList<PlacedCell> cells;
    };
    QList<Column> columns;
    bool pendingBreak = false;
    const QRegularExpression run(u"\\G[!-~]+(?: [!-~]+)*"_qs);
    const QString hanging = u"、。，．」』）］"_qs;
    for (const Line& line : lines) {
        QList<qsizetype> cuts{line.start};
        for (qsizetype b : parsed.pageBreaks)
            if (b > line.start && b <= line.end)
                cuts.append(b);
        cuts.append(line.end);
        if (parsed.pageBreaks.contains(line.start))
            pendingBreak = true;
        bool lineHasCells = false;
        for (qsizetype k = 0; k + 1 < cuts.size(); ++k) {
            if (k > 0)
                pendingBreak = true;
            const QString piece = text.mid(cuts[k], cuts[k + 1] - cuts[k]);
            bool newColumn = true;
            for (qsizetype j = 0; j < piece.size();) {
                QList<PlacedCell> units;
                const QRegularExpressionMatch m = run.match(piece, j);
                if (m.hasMatch()) {
                    // Stretches of digits, of ! and ?, and of the rest; the first two upright.
                    const QString r = m.captured();
                    auto kindOf = [](QChar c) {
                        return (c >= u'0' && c <= u'9') ? 0 : (c == u'!' || c == u'?') ? 1 : 2;
                    };
                    for (qsizetype a = 0; a < r.size();) {
                        qsizetype b = a;
                        while (b < r.size() && kindOf(r[b]) == kindOf(r[a]))
                            ++b;
                        const CellKind kind =
                            kindOf(r[a]) == 2 ? CellKind::TurnedLatin : CellKind::DigitPair;
                        for (qsizetype u = a; u < b; u += 2)
                            units.append(
                                {0, 0, 0, cuts[k] + j + u, qMin<qsizetype>(2, b - u), kind});
                        a = b;
                    }
                } else {
                    const qsizetype len = piece[j].isHighSurrogate() && j + 1 < piece.size() &&
                                                  piece[j + 1].isLowSurrogate()
                                              ? 2
                                              : 1;
                    units.append({0, 0, 0, cuts[k] + j, len, CellKind::Normal});
                }
                for (PlacedCell u : units) {
                    const int upright =
                        columns.isEmpty()
                            ? 0
                            : int(std::count_if(columns.last().cells.cbegin(),
                                                columns.last().cells.cend(),
                                                [](const PlacedCell& c) { return c.row < 20; }));
                    const bool hangs = u.kind == CellKind::Normal && u.length == 1 &&
                                       hanging.contains(text[u.start]);
                    if (newColumn || (upright == 20 && !hangs)) {
                        columns.append(Column{pendingBreak, {}});
                        pendingBreak = false;
                        newColumn = false;
                    } else if (upright == 20) {
                        u.kind = CellKind::Hanging;
                    }
                    u.row = int(columns.last().cells.size());
                    columns.last().cells.append(u);
                    lineHasCells = true;
                }
                j = units.last().start + units.last().length - cuts[k];
            }
        }
        if (!lineHasCells) {
            columns.append(Column{pendingBreak, {}});
            pendingBreak = false;
        }
    }
    QList<PlacedCell> cells;
    int page = -1, column = 20;
    for (const Column& c : columns) {
        if (column == 20 || (c.breakBefore && column > 0)) {
            ++page;
            column = 0;
        }
        for (PlacedCell cell : c.cells) {
            cell.page = page;
            cell.column = column;
            cells.append(cell);
        }
        ++column;
    }
    *pageCount = page + 1;
    return cells;
}

QList<PlacedCell> laidOut(const ManuscriptLayout& layout)
{
    QList<PlacedCell> cells;
    for (int p = 0; p < layout.pageCount(); ++p)
        for (const ManuscriptCell& c : layout.page(p).cells)
            cells.append({p, c.column, c.row, c.start, c.length, c.kind});
    return cells;
}

QString describe(const QList<PlacedCell>& cells, const QString& text)
{
    QStringList parts;
    for (const PlacedCell& c : cells)
        parts << QStringLiteral("%1/%2/%3%4:%5")
                     .arg(c.page)
                     .arg(c.column)
                     .arg(c.row)
                     .arg(QStringLiteral("NHDL")[int(c.kind)])
                     .arg(text.mid(c.start, c.length));
    return parts.join(u' ');
}

} // namespace

class TestManuscriptLayout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cells_data();
    void cells();
    void marks_data();
    void marks();
    void agreesWithModel();
};

void TestManuscriptLayout::cells_data()
{
    QTest::addColumn<QString>("source");
    // Text position = page/column/row and kind (N normal, H hanging, D digits, L turned) of
    // the cell holding it.
    QTest::addColumn<QString>("probes");
    QTest::addColumn<int>("pages");
    const QString column(20, u'あ');

    QTest::newRow("empty") << QString() << QString() << 0;
    QTest::newRow("stops hang below a full column")
        << (column + u"。」あ"_qs) << u"19=0/0/19N 20=0/0/20H 21=0/0/21H 22=0/1/0N"_qs << 1;
    QTest::newRow("a stop that starts a line takes a cell")
        << (column + u"\n。"_qs) << u"21=0/1/0N"_qs << 1;
    QTest::newRow("hanging in the last column stays on its page")
        << (column.repeated(20) + u"。"_qs) << u"400=0/19/20H"_qs << 1;
    QTest::newRow("a line longer than a page")
        << QString(401, u'あ') << u"399=0/19/19N 400=1/0/0N"_qs << 2;
    QTest::newRow("empty lines are empty columns")
        << u"あ\r\n\r\n\nい"_qs << u"0=0/0/0N 6=0/3/0N"_qs << 1;
    QTest::newRow("ruby takes no cell, explicit and implicit")
        << u"｜かな《仮名》と東京《とうきょう》へ"_qs << u"2=0/0/2N 5=0/0/5N"_qs << 1;
    QTest::newRow("page break on its own line")
        << u"あ\n［＃改ページ］\nい"_qs << u"0=0/0/0N 2=1/0/0N"_qs << 2;
    QTest::newRow("page break in mid-line")
        << u"あい［＃改ページ］う"_qs << u"1=0/0/1N 2=1/0/0N"_qs << 2;
    QTest::newRow("page break on an empty page starts none")
        << u"［＃改ページ］\nあ\n［＃改ページ］\n［＃改ページ］\nい"_qs << u"0=0/0/0N 2=1/0/0N"_qs
        << 2;
    QTest::newRow("page break before an empty line")
        << u"あ\n［＃改ページ］\n\nい"_qs << u"3=1/1/0N"_qs << 2;
    QTest::newRow("dots take no cell") << u"重要［＃「重要」に傍点］だ"_qs << u"2=0/0/2N"_qs << 1;
    QTest::newRow("digits pair in a cell")
        << u"2026年"_qs << u"0=0/0/0D 1=0/0/0D 2=0/0/1D 4=0/0/2N"_qs << 1;
    QTest::newRow("an odd digit sits alone")
        << u"第123話"_qs << u"1=0/0/1D 3=0/0/2D 4=0/0/3N"_qs << 1;
    QTest::newRow("latin turned two to a cell, spaces within, digits upright")
        << u"Qt 6.4で a"_qs << u"0=0/0/0L 2=0/0/1L 3=0/0/2D 4=0/0/3L 5=0/0/4D 6=0/0/5N 7=0/0/6N 8=0/0/7L"_qs << 1;
    QTest::newRow("half-width stops are latin, and do not hang")
        << (column + u"."_qs) << u"20=0/1/0L"_qs << 1;
    QTest::newRow("digits after a full column start the next")
        << (column + u"12"_qs) << u"20=0/1/0D"_qs << 1;
    QTest::newRow("small kana take a cell") << u"きゃっと"_qs << u"1=0/0/1N 2=0/0/2N"_qs << 1;
    QTest::newRow("outside the BMP one cell")
        << QString::fromUcs4(U"𠮷野家") << u"1=0/0/0N 2=0/0/1N"_qs << 1;
}

void TestManuscriptLayout::cells()
{
    QFETCH(QString, source);
    QFETCH(QString, probes);
    QFETCH(int, pages);
    const ManuscriptLayout layout(parseAozora(source));
    QCOMPARE(layout.pageCount(), pages);
    QCOMPARE(countForWriter(source).manuscriptPages, qsizetype(pages));
    const QList<PlacedCell> cells = laidOut(layout);
    static const QRegularExpression probe(u"^(\\d+)=(\\d+)/(\\d+)/(\\d+)([NHDL])$"_qs);
    for (const QString& p : probes.split(u' ', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = probe.match(p);
        QVERIFY2(m.hasMatch(), qPrintable(p));
        const qsizetype at = m.captured(1).toLongLong();
        const auto cell = std::find_if(cells.cbegin(), cells.cend(), [&](const PlacedCell& c) {
            return c.start <= at && at < c.start + c.length;
        });
        QVERIFY2(cell != cells.cend(), qPrintable(p));
        const QString got = QStringLiteral("%1=%2/%3/%4%5")
                                .arg(at)
                                .arg(cell->page)
                                .arg(cell->column)
                                .arg(cell->row)
                                .arg(QStringLiteral("NHDL")[int(cell->kind)]);
        QCOMPARE(got, p);
        QCOMPARE(layout.pageOf(at), cell->page);
    }
}

void TestManuscriptLayout::marks_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("page");
    // Rubies as column/row+rows:reading; dotted cells as column/row.
    QTest::addColumn<QString>("rubies");
    QTest::addColumn<QString>("dots");
    const QString almostColumn(19, u'あ');
    QTest::newRow("ruby beside its base")
        << u"｜漢字《かんじ》"_qs << 0 << u"0/0+2:かんじ"_qs << QString();
    QTest::newRow("ruby split at a column end")
        << (almostColumn + u"漢字《かんじ》"_qs) << 0 << u"0/19+1:かん 1/0+1:じ"_qs << QString();
    QTest::newRow("ruby split at a page end, first page")
        << (QString(399, u'あ') + u"漢字《かんじ》"_qs) << 0 << u"19/19+1:かん"_qs << QString();
    QTest::newRow("ruby split at a page end, second page")
        << (QString(399, u'あ') + u"漢字《かんじ》"_qs) << 1 << u"0/0+1:じ"_qs << QString();
    QTest::newRow("a share too small for a character is left out")
        << (almostColumn + u"｜漢字熟語《じ》"_qs) << 0 << u"1/0+3:じ"_qs << QString();
    QTest::newRow("dots on each cell of the target")
        << u"これは重要［＃「重要」に傍点］です"_qs << 0 << QString() << u"0/3 0/4"_qs;
    QTest::newRow("dots and ruby on one base")
        << u"｜漢字《かんじ》［＃「漢字」に傍点］"_qs << 0 << u"0/0+2:かんじ"_qs << u"0/0 0/1"_qs;
    QTest::newRow("dots on a digit pair mark its cell")
        << u"第12話［＃「2」に傍点］"_qs << 0 << QString() << u"0/1"_qs;
}

void TestManuscriptLayout::marks()
{
    QFETCH(QString, source);
    QFETCH(int, page);
    QFETCH(QString, rubies);
    QFETCH(QString, dots);
    const ManuscriptLayout layout(parseAozora(source));
    const ManuscriptPage p = layout.page(page);
    QStringList gotRubies, gotDots;
    for (const ManuscriptRuby& r : p.rubies)
        gotRubies << QStringLiteral("%1/%2+%3:%4").arg(r.column).arg(r.row).arg(r.rows).arg(r.ruby);
    for (const ManuscriptCell& c : p.cells)
        if (c.dots)
            gotDots << QStringLiteral("%1/%2").arg(c.column).arg(c.row);
    QCOMPARE(gotRubies.join(u' '), rubies);
    QCOMPARE(gotDots.join(u' '), dots);
}

// Random documents with notation: every cell where the long-hand rules put it, the sheets
// count_chars reports equal to the pages, and its characters those of the text without notation.
void TestManuscriptLayout::agreesWithModel()
{
    const QStringList pool{u"あ"_qs,
                           u"漢"_qs,
                           u"。"_qs,
                           u"」"_qs,
                           u"、"_qs,
                           u"ゃ"_qs,
                           u"「"_qs,
                           u"\u3000"_qs,
                           u"a"_qs,
                           u"1"_qs,
                           u" "_qs,
                           u"."_qs,
                           QString::fromUcs4(U"𠮷"),
                           u"\r\n"_qs,
                           u"\n"_qs,
                           u"《かな》"_qs,
                           u"｜"_qs,
                           u"［＃改ページ］"_qs,
                           u"［＃「あ」に傍点］"_qs,
                           u"［＃ここから１字下げ］"_qs};
    QRandomGenerator random(33);
    for (int round = 0; round < 1500; ++round) {
        QString source;
        const int length = int(random.bounded(0, 900));
        // Long stretches of one piece make full columns and pages likely.
        for (int i = 0; i < length;) {
            const QString& piece = pool[random.bounded(int(pool.size()))];
            const int repeat = random.bounded(8) == 0 ? int(random.bounded(1, 60)) : 1;
            source += piece.repeated(piece.size() > 2 ? 1 : repeat);
            i += repeat;
        }
        const AozoraText parsed = parseAozora(source);
        const ManuscriptLayout layout(parsed);
        int modelPages = 0;
        const QList<PlacedCell> expected = modelLayout(parsed, &modelPages);
        QCOMPARE(layout.pageCount(), modelPages);
        QCOMPARE(describe(laidOut(layout), parsed.text), describe(expected, parsed.text));
        for (const PlacedCell& c : expected)
            QCOMPARE(layout.pageOf(c.start), c.page);

        const WriterCounts counts = countForWriter(source);
        QCOMPARE(counts.manuscriptPages, qsizetype(modelPages));
        QString bare = parsed.text;
        bare.remove(u'\r').remove(u'\n');
        QCOMPARE(counts.characters, qsizetype(bare.toUcs4().size()));
        QCOMPARE(counts.withoutBlanks,
                 qsizetype(bare.remove(u' ').remove(u'\u3000').toUcs4().size()));
    }
}

QTEST_GUILESS_MAIN(TestManuscriptLayout)
#include "tst_manuscript_layout.moc"
