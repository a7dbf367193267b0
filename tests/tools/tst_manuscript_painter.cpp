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
    int column = 0;
    int row = 0;
    int rows = 1;
    bool strip = false;
};

struct Case
{
    QString text;
    ManuscriptPage page;
    QList<Region> inked;
};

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

QRectF regionRect(const ManuscriptPainter::Grid& grid, const Region& r)
{
    if (r.strip)
        return grid.rubyRect(r.column, r.row, r.rows);
    return grid.cellRect(r.column, r.row).united(grid.cellRect(r.column, r.row + r.rows - 1));
}

bool isInk(QRgb p)
{
    return qRed(p) < 110 && qGreen(p) < 110 && qBlue(p) < 110;
}

} // namespace

Q_DECLARE_METATYPE(Case)

class TestManuscriptPainter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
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
        QVERIFY(grid.cellRect(9, 0).left() > grid.centreRect().right() - 0.01);
        QVERIFY(grid.centreRect().left() >= grid.cellRect(10, 0).right() + grid.strip - 0.01);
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
        QTest::newRow("hanging below the last cell")
            << Case{QStringLiteral("。"), page({cell(3, 20, 0, 1, CellKind::Hanging)}), {{3, 20}}};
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
            ManuscriptCell right = cell(2, 9, 0, 1, CellKind::Normal, true);
            right.mark = MarkStyle(k);
            QTest::newRow(qPrintable(QStringLiteral("mark %1 on the right").arg(k)))
                << Case{QStringLiteral("点"), page({right}), {{2, 9}, {2, 9, 1, true}}};
            ManuscriptCell left = cell(2, 9, 0, 1);
            left.leftMark = MarkStyle(k);
            QTest::newRow(qPrintable(QStringLiteral("mark %1 on the left").arg(k)))
                << Case{QStringLiteral("点"), page({left}), {{2, 9}, {3, 9, 1, true}}};
        }

        ManuscriptPage ruby = page({cell(5, 0, 0, 1), cell(5, 1, 1, 1)});
        ruby.rubies = {ManuscriptRuby{5, 0, 2, QStringLiteral("かんじ")}};
        QTest::newRow("ruby beside its base")
            << Case{QStringLiteral("漢字"), ruby, {{5, 0, 2}, {5, 0, 2, true}}};
    }

    void marksLandInTheirCells()
    {
        QFETCH(Case, sheet);
        QImage image(1400, 1000, QImage::Format_RGB32);
        image.fill(Qt::white);
        ManuscriptPainter painter;
        {
            QPainter p(&image);
            ManuscriptPainter::Sheet s;
            s.page = &sheet.page;
            s.text = sheet.text;
            s.title = QStringLiteral("題");
            painter.paint(p, image.rect(), s);
        }
        const ManuscriptPainter::Grid grid = ManuscriptPainter::gridFor(image.rect());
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
                    if (allowed[i].contains(at)) {
                        ++inkIn[i];
                        inside = true;
                    }
                }
                stray += inside ? 0 : 1;
            }
        }
        QCOMPARE(stray, 0);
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
        ManuscriptPainter::Sheet sheet;
        sheet.number = 3;
        sheet.count = 12;
        {
            QPainter p(&numbered);
            painter.paint(p, numbered.rect(), sheet);
        }
        const QRect centre = ManuscriptPainter::gridFor(empty.rect()).centreRect().toRect();
        int ink = 0;
        for (int y = centre.top(); y <= centre.bottom(); ++y)
            for (int x = centre.left(); x <= centre.right(); ++x)
                ink += isInk(numbered.pixel(x, y)) ? 1 : 0;
        QVERIFY(ink > 50);
    }

private:
    static constexpr int Columns = manuscript::Columns;
};

QTEST_MAIN(TestManuscriptPainter)
#include "tst_manuscript_painter.moc"
