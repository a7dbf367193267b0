// The sheet drawing on hand-made pages: each mark lands where the grid says, nothing elsewhere.
#include "text/VerticalText.h"
#include "tools/ManuscriptPainter.h"

#include "NeededTool.h"

#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

// Where ink is expected: a column's cells from row to row + rows - 1, or its ruby strip.
struct Region
{
    // Columns count from 0 at the right edge of the sheet and rows from 0 at the top, as in
    // ManuscriptCell.
    int column = 0;
    int row = 0;
    int rows = 1;
    bool strip = false;
};

// One sheet to draw and the regions that must hold ink. The list is complete in both directions:
// each region needs ink, and ink outside them all, the centre strip apart, is an error.
struct Case
{
    QString text;
    ManuscriptPage page;
    QList<Region> inked;
};

// start and length index the sheet's text in UTF-16 units, so a character outside the BMP has
// length 2 though it fills one cell.
ManuscriptCell cell(int column, int row, qsizetype start, qsizetype length,
                    CellKind kind = CellKind::Normal, bool dots = false)
{
    ManuscriptCell c;
    c.column = column;
    c.row = row;
    c.start = start;
    c.length = length;
    c.kind = kind;
    c.dots = dots;
    return c;
}

// For cells the rectangle spans the first and the last row, so rows must be at least 1; with rows
// = 1 a cell is united with itself. {5, 0, 2} covers rows 0 and 1 of column 5.
QRectF regionRect(const ManuscriptPainter::Grid& grid, const Region& r)
{
    if (r.strip)
        return grid.rubyRect(r.column, r.row, r.rows);
    return grid.cellRect(r.column, r.row).united(grid.cellRect(r.column, r.row + r.rows - 1));
}

// Dark in all three channels, so only strokes close to black count. Faint edges of glyphs and
// lighter or coloured lines are passed over; grid lines as dark as the text would be counted as
// stray.
bool isInk(QRgb p)
{
    return qRed(p) < 110 && qGreen(p) < 110 && qBlue(p) < 110;
}

} // namespace

// Lets these types travel through addColumn and QFETCH. The macro specialises a Qt template, so it
// has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Case)
Q_DECLARE_METATYPE(ManuscriptPage)

class TestManuscriptPainter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The expectations depend on the font, for example on which characters it has a vertical
        // form for, so another font in its place would give failures that say nothing about the
        // painter.
        const VerticalText text(VerticalText::minchoFont(), 40);
        if (text.primaryFont().familyName() != QStringLiteral("Noto Serif CJK JP"))
            SKIP_WITHOUT("Noto Serif CJK JP is not installed (fonts-noto-cjk)");
    }

    void gridGeometry()
    {
        const QRectF area(0, 0, 1400, 1000);
        const ManuscriptPainter::Grid grid = ManuscriptPainter::gridFor(area);
        // Right to left, the centre strip between columns 9 and 10, all inside the area.
        QVERIFY(grid.cellRect(0, 0).left() > grid.cellRect(1, 0).left());
        // The 0.01 here and below absorbs rounding in the floating-point rectangles.
        QVERIFY(grid.cellRect(9, 0).left() > grid.centreRect().right() - 0.01);
        // A column's ruby strip lies on its right, so column 10 needs room for its strip before
        // the centre strip begins.
        QVERIFY(grid.centreRect().left() >= grid.cellRect(10, 0).right() + grid.strip - 0.01);
        // Row 19 is the last of twenty, so its lower edge is the frame's.
        QCOMPARE(grid.cellRect(3, 19).bottom(), grid.frame().bottom());
        QVERIFY(area.contains(grid.frame()));
        QVERIFY(area.contains(grid.cellRect(19, 20))); // room for hanging punctuation
        QCOMPARE(grid.cellRect(0, 0).width(), grid.cellRect(0, 0).height());
    }

    void marksLandInTheirCells_data()
    {
        QTest::addColumn<Case>("sheet");
        auto page = [](std::initializer_list<ManuscriptCell> cells) {
            ManuscriptPage p;
            p.cells = cells;
            p.columnCount = Columns;
            return p;
        };
        QTest::newRow("kanji top right")
            << Case{QStringLiteral("漢"), page({cell(0, 0, 0, 1)}), {{0, 0}}};
        QTest::newRow("left half")
            << Case{QStringLiteral("あ"), page({cell(12, 5, 0, 1)}), {{12, 5}}};
        QTest::newRow("bracket takes its vertical form in its cell")
            << Case{QStringLiteral("「"), page({cell(4, 19, 0, 1)}), {{4, 19}}};
        // Row 20 lies one below the last row, outside the frame; the stray count would catch the
        // mark if it were drawn in the cell above instead.
        QTest::newRow("hanging below the last cell")
            << Case{QStringLiteral("。"), page({cell(3, 20, 0, 1, CellKind::Hanging)}), {{3, 20}}};
        // Two characters share one cell here, so the single region has to hold both.
        QTest::newRow("digit pair")
            << Case{QStringLiteral("20"), page({cell(1, 4, 0, 2, CellKind::DigitPair)}), {{1, 4}}};
        QTest::newRow("turned Latin")
            << Case{QStringLiteral("ab"), page({cell(6, 7, 0, 2, CellKind::TurnedLatin)}), {{6, 7}}};
        QTest::newRow("character outside the BMP")
            << Case{QStringLiteral("𠮷"), page({cell(18, 2, 0, 2)}), {{18, 2}}};
        QTest::newRow("dots beside the cell")
            << Case{QStringLiteral("点"), page({cell(2, 9, 0, 1, CellKind::Normal, true)}),
                    {{2, 9}, {2, 9, 1, true}}};

        // Every kind of mark on the right, in the strip; on the left, in the strip of the
        // column to the left.
        for (int k = int(MarkStyle::Sesame); k <= int(MarkStyle::WavyLine); ++k) {
            // The loop variable is cast back to MarkStyle, so the loop depends on the styles from
            // Sesame to WavyLine having consecutive values. On the right the cell's dots flag is
            // set along with the style.
            ManuscriptCell right = cell(2, 9, 0, 1, CellKind::Normal, true);
            right.mark = MarkStyle(k);
            QTest::newRow(qPrintable(QStringLiteral("mark %1 on the right").arg(k)))
                << Case{QStringLiteral("点"), page({right}), {{2, 9}, {2, 9, 1, true}}};
            // The left mark has its own field and leaves dots unset. It is expected in column 3's
            // strip: strips lie to the right of their column, so that one is directly left of
            // column 2.
            ManuscriptCell left = cell(2, 9, 0, 1);
            left.leftMark = MarkStyle(k);
            QTest::newRow(qPrintable(QStringLiteral("mark %1 on the left").arg(k)))
                << Case{QStringLiteral("点"), page({left}), {{2, 9}, {3, 9, 1, true}}};
        }

        // One reading over two cells: the expected strip runs beside both rows, as the region {5,
        // 0, 2, true}.
        ManuscriptPage ruby = page({cell(5, 0, 0, 1), cell(5, 1, 1, 1)});
        ruby.rubies = {ManuscriptRuby{5, 0, 2, QStringLiteral("かんじ")}};
        QTest::newRow("ruby beside its base")
            << Case{QStringLiteral("漢字"), ruby, {{5, 0, 2}, {5, 0, 2, true}}};
    }

    // Paints the sheet on white and then looks at each pixel. Dark ones outside the centre strip
    // are credited to the regions that contain them or else counted as stray.
    void marksLandInTheirCells()
    {
        QFETCH(Case, sheet);
        QImage image(1400, 1000, QImage::Format_RGB32);
        image.fill(Qt::white);
        ManuscriptPainter painter;
        {
            // The inner block ends the QPainter before the image's pixels are read. The sheet
            // holds only a pointer to the page, which has to outlive the paint call.
            QPainter p(&image);
            ManuscriptPainter::Sheet s;
            s.page = &sheet.page;
            s.text = sheet.text;
            s.title = QStringLiteral("題");
            painter.paint(p, image.rect(), s);
        }
        const ManuscriptPainter::Grid grid = ManuscriptPainter::gridFor(image.rect());
        // The centre strip is left out because the title and numbering are drawn there. The margin
        // of two pixels, here and on the regions, allows for strokes that slightly overstep their
        // box.
        const QRectF centre = grid.centreRect().adjusted(-2, -2, 2, 2);
        QList<QRectF> allowed;
        QList<int> inkIn(sheet.inked.size(), 0);
        for (const Region& r : sheet.inked)
            allowed << regionRect(grid, r).adjusted(-2, -2, 2, 2);
        int stray = 0;
        for (int y = 0; y < image.height(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if (!isInk(line[x]))
                    continue;
                const QPointF at(x + 0.5, y + 0.5);
                if (centre.contains(at))
                    continue;
                bool inside = false;
                for (int i = 0; i < allowed.size(); ++i) {
                    // There is no break after a hit: the widened rectangles of a cell and its
                    // strip can overlap, and a pixel in both counts for both.
                    if (allowed[i].contains(at)) {
                        ++inkIn[i];
                        inside = true;
                    }
                }
                stray += inside ? 0 : 1;
            }
        }
        QCOMPARE(stray, 0);
        // More than ten pixels are asked for, so that a speck doesn't pass for a mark.
        for (int i = 0; i < inkIn.size(); ++i)
            QVERIFY2(inkIn[i] > 10, qPrintable(QStringLiteral("no ink in region %1").arg(i)));
    }

    // The centre strip carries the sheet's number and count.
    void centreStripHasInk()
    {
        QImage empty(1400, 1000, QImage::Format_RGB32);
        empty.fill(Qt::white);
        QImage numbered = empty;
        ManuscriptPainter painter;
        // Page, text and title stay at their defaults, so no manuscript characters are given that
        // could supply the ink.
        ManuscriptPainter::Sheet sheet;
        sheet.number = 3;
        sheet.count = 12;
        {
            QPainter p(&numbered);
            painter.paint(p, numbered.rect(), sheet);
        }
        const QRect centre = ManuscriptPainter::gridFor(empty.rect()).centreRect().toRect();
        int ink = 0;
        // The loops include the last row and column, since QRect's bottom() and right() are the
        // last pixels inside it.
        for (int y = centre.top(); y <= centre.bottom(); ++y)
            for (int x = centre.left(); x <= centre.right(); ++x)
                ink += isInk(numbered.pixel(x, y)) ? 1 : 0;
        QVERIFY(ink > 50);
    }

    // How each character stands: the property from ICU, its few exceptions, a box for a
    // character no font has, and 縦中横 pairs side by side.
    void orientation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("form");
        using M = ManuscriptPainter::Mark;
        // Takes kind and form as plain integers, which is how the columns store them and how the
        // test compares them.
        auto row = [](const char* name, const QString& text, int kind, int form) {
            QTest::newRow(name) << text << kind << form;
        };
        row("therefore", QStringLiteral("∴"), M::Character, M::Upright);
        row("because", QStringLiteral("∵"), M::Character, M::Upright);
        row("infinity", QStringLiteral("∞"), M::Character, M::Upright);
        row("arc", QStringLiteral("⌒"), M::Character, M::Upright);
        // Turned, unlike the mathematical signs above it, so a rule that keeps all symbols upright
        // would fail here.
        row("full-width less-than", QStringLiteral("＜"), M::Character, M::Turned);
        row("full-width greater-than", QStringLiteral("＞"), M::Character, M::Turned);
        // Tr, and the Mincho has no vertical form for it: turned.
        row("full-width semicolon", QStringLiteral("；"), M::Character, M::Turned);
        // Upright although brackets change in vertical text: the font's vertical form already has
        // the right shape, and turning it as well would be wrong.
        row("bracket (vertical form)", QStringLiteral("「"), M::Character, M::Upright);
        row("dash (exception)", QStringLiteral("―"), M::Character, M::Upright);
        row("ellipsis (exception)", QStringLiteral("…"), M::Character, M::Upright);
        row("Greek", QStringLiteral("α"), M::Character, M::Turned);
        row("kanji", QStringLiteral("漢"), M::Character, M::Upright);
        row("no font has it", QStringLiteral("\U000FFFFD"), M::Missing, M::Upright);
    }

    void orientation()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(int, form);
        ManuscriptPage page;
        // One cell takes the whole text. For the character no font has, that is a surrogate pair,
        // so size() is 2 and still exactly one mark is expected.
        page.cells = {cell(7, 3, 0, text.size())};
        ManuscriptPainter painter;
        const ManuscriptPainter::Grid grid = ManuscriptPainter::gridFor(QRectF(0, 0, 1400, 1000));
        ManuscriptPainter::Sheet sheet;
        sheet.page = &page;
        sheet.text = text;
        // marks() returns the layout without painting, so kind, form and box can be compared
        // directly and not guessed from pixels.
        const QList<ManuscriptPainter::Mark> marks = painter.marks(grid, sheet);
        QCOMPARE(marks.size(), 1);
        QCOMPARE(int(marks[0].kind), kind);
        QCOMPARE(int(marks[0].form), form);
        QCOMPARE(marks[0].text, text);
        // In its own cell.
        QVERIFY(grid.cellRect(7, 3).adjusted(-1, -1, 1, 1).contains(marks[0].box));
    }

    // Rubies never overlap one another, a dot or the frame; a reading reaches over a
    // neighbour by one ruby character at most, and is set no smaller than the floor.
    void rubiesDoNotCollide_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<ManuscriptPage>("page");
        QTest::addColumn<int>("drawn"); // ruby characters drawn; -1: some, not all
        // Makes one cell for each UTF-16 unit, going down from firstRow, so it suits only texts
        // within the BMP.
        auto column = [](const QString& text, int column, int firstRow) {
            ManuscriptPage p;
            for (int i = 0; i < text.size(); ++i)
                p.cells.append(cell(column, firstRow + i, i, 1));
            p.columnCount = column + 1;
            return p;
        };
        ManuscriptPage spread = column(QStringLiteral("漢字"), 0, 0);
        spread.rubies = {ManuscriptRuby{0, 0, 2, QStringLiteral("かんじ")}};
        QTest::newRow("shorter than its base") << QStringLiteral("漢字") << spread << 3;

        // A ruby character is 0.46 of a cell by nature, so six need 2.76 cells. Reaching one
        // character over each neighbour gives 1 + 2 * 0.46 = 1.92, so all six fit only when set
        // smaller.
        ManuscriptPage betweenKana = column(QStringLiteral("あ漢い"), 3, 5);
        betweenKana.rubies = {ManuscriptRuby{3, 6, 1, QStringLiteral("かんかんかん")}};
        QTest::newRow("long, between kana") << QStringLiteral("あ漢い") << betweenKana << 6;

        // Four characters need 1.84 cells, which the 1.92 between kana would hold. That some must
        // be dropped here shows that kanji neighbours give less room.
        ManuscriptPage betweenKanji = column(QStringLiteral("山漢川"), 3, 5);
        betweenKanji.rubies = {ManuscriptRuby{3, 6, 1, QStringLiteral("かんかん")}};
        QTest::newRow("long, between kanji") << QStringLiteral("山漢川") << betweenKanji << -1;

        // Fourteen ruby characters compete for three adjoining cells, so each reading is hemmed in
        // by the next one.
        ManuscriptPage neighbours = column(QStringLiteral("東京都"), 2, 0);
        neighbours.rubies = {ManuscriptRuby{2, 0, 1, QStringLiteral("ひがしひがし")},
                             ManuscriptRuby{2, 1, 1, QStringLiteral("みやこみやこ")},
                             ManuscriptRuby{2, 2, 1, QStringLiteral("とと")}};
        QTest::newRow("long readings side by side") << QStringLiteral("東京都") << neighbours << -1;

        // Row 19 is the last, so the reading can reach upwards only: 1 + 0.46 = 1.46 cells for
        // five characters that would take 2.3. All five are still expected, at a smaller size.
        ManuscriptPage foot = column(QStringLiteral("あ漢"), 4, 18);
        foot.rubies = {ManuscriptRuby{4, 19, 1, QStringLiteral("ながいよみ")}};
        QTest::newRow("at the column's foot") << QStringLiteral("あ漢") << foot << 5;

        ManuscriptPage head = column(QStringLiteral("漢あ"), 4, 0);
        head.rubies = {ManuscriptRuby{4, 0, 1, QStringLiteral("ながいよみ")}};
        QTest::newRow("at the column's head") << QStringLiteral("漢あ") << head << 5;

        // Dots and rubies share the strip, so the reading has to keep clear of the dot on its own
        // base and of the one below.
        ManuscriptPage dots = column(QStringLiteral("点あ"), 6, 2);
        dots.cells[0].dots = true;
        dots.cells[1].dots = true;
        dots.rubies = {ManuscriptRuby{6, 2, 1, QStringLiteral("てんてん")}};
        QTest::newRow("with dots on the base and below") << QStringLiteral("点あ") << dots << 4;

        // Far more than any column holds: the layout has to stop at what fits and return only part
        // of the reading.
        ManuscriptPage huge = column(QStringLiteral("長"), 8, 3);
        huge.rubies = {ManuscriptRuby{8, 3, 1, QString(200000, u'な')}};
        QTest::newRow("200,000 characters") << QStringLiteral("長") << huge << -1;
    }

    // Lays the page out with marks() and separates the ruby characters from all other boxes, then
    // checks them in turn for number, reach beyond the base, size, the frame and overlaps.
    void rubiesDoNotCollide()
    {
        QFETCH(QString, text);
        QFETCH(ManuscriptPage, page);
        QFETCH(int, drawn);
        ManuscriptPainter painter;
        const ManuscriptPainter::Grid grid = ManuscriptPainter::gridFor(QRectF(0, 0, 1400, 1000));
        ManuscriptPainter::Sheet sheet;
        sheet.page = &page;
        sheet.text = text;
        const QList<ManuscriptPainter::Mark> marks = painter.marks(grid, sheet);
        QList<ManuscriptPainter::Mark> rubies;
        QList<QRectF> others;
        for (const auto& m : marks) {
            if (m.kind == ManuscriptPainter::Mark::Ruby)
                rubies << m;
            else
                others << m.box;
        }
        qsizetype readingLength = 0;
        for (const ManuscriptRuby& r : page.rubies)
            readingLength += r.ruby.size();
        // With -1 at least one character has to be drawn but fewer than all readings hold
        // together; an empty result would otherwise pass each check below without testing
        // anything.
        if (drawn >= 0)
            QCOMPARE(rubies.size(), drawn);
        else
            QVERIFY(rubies.size() > 0 && rubies.size() < readingLength);
        const qreal natural = rubies.value(0).size;
        for (const ManuscriptRuby& r : page.rubies) {
            const QRectF base = grid.rubyRect(r.column, r.row, r.rows);
            // A ruby mark carries the column and row at which its reading starts, and that ties it
            // back to its base.
            for (const auto& m : rubies)
                if (m.column == r.column && m.row == r.row) {
                    // One ruby character (at the size it would have) at most beyond its base.
                    const qreal own = grid.cell * 0.46;
                    QVERIFY2(m.box.top() >= base.top() - own - 0.01 &&
                                 m.box.bottom() <= base.bottom() + own + 0.01,
                             qPrintable(r.ruby.left(10)));
                }
        }
        for (qsizetype i = 0; i < rubies.size(); ++i) {
            // Shrunk by a hair so that boxes which only touch, as neighbouring ruby characters do,
            // don't count as overlapping.
            const QRectF a = rubies[i].box.adjusted(0.01, 0.01, -0.01, -0.01);
            QVERIFY(rubies[i].size >= ManuscriptPainter::RubyFloor * natural - 0.01);
            QVERIFY2(a.top() >= grid.frame().top() && a.bottom() <= grid.frame().bottom(),
                     "a ruby past the frame");
            // Starting at i + 1 compares each pair once and never a box with itself. Characters of
            // different readings are compared too, so adjoining readings can't run into one
            // another.
            for (qsizetype j = i + 1; j < rubies.size(); ++j)
                QVERIFY2(!a.intersects(rubies[j].box), "two ruby characters overlap");
            for (const QRectF& o : others)
                QVERIFY2(!a.intersects(o), "a ruby over a character or a dot");
        }
    }

private:
    // The tool's own column count, used by the page helper above so that hand-made pages have the
    // full width of a sheet.
    static constexpr int Columns = manuscript::Columns;
};

QTEST_MAIN(TestManuscriptPainter)
#include "tst_manuscript_painter.moc"
