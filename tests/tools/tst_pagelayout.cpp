/*
 * Checks how lines of given heights are spread over pages, with numbers worked out by hand and no
 * printer involved. layoutPages turns a list of heights into positions, PageCursor takes the same
 * heights one by one, and pageCountFor works out the page count for equal lines directly. The
 * tests hold the three against each other, so a change to the fitting rule has to be made in all
 * of them alike.
 */
#include "tools/PageLayout.h"

#include <QTest>

// Placements are written "page/x/top", one per line, separated by blanks.
static QString describe(const std::vector<PlacedLine>& placed)
{
    QStringList parts;
    for (const PlacedLine& p : placed)
        parts << QStringLiteral("%1/%2/%3").arg(p.page).arg(p.x).arg(p.top);
    return parts.join(u' ');
}

class TestPageLayout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void placesLines_data();
    void placesLines();
    void pageCountWithoutPlacing_data();
    void pageCountWithoutPlacing();
};

void TestPageLayout::placesLines_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QList<int>>("heights");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("pages");

    // 2000 x 2000: margins 100, usable height 1800.
    QTest::newRow("no lines") << 2000 << 2000 << QList<int>{} << "" << 1;
    QTest::newRow("first at top margin, then height plus gap")
        << 2000 << 2000 << QList<int>{50, 50, 70} << "0/100/100 0/100/160 0/100/220" << 1;
    // The gap below a line counts towards the fit: the third line starts at 1300 and 1300 + 590 +
    // 10 = 1900, which is just the lower margin. With 591 it would end at 1901 and moves on.
    QTest::newRow("exact fit stays on the page")
        << 2000 << 2000 << QList<int>{590, 590, 590} << "0/100/100 0/100/700 0/100/1300" << 1;
    QTest::newRow("one pixel over starts a page")
        << 2000 << 2000 << QList<int>{590, 590, 591} << "0/100/100 0/100/700 1/100/100" << 2;
    QTest::newRow("line after an exact fit goes to the next page")
        << 2000 << 2000 << QList<int>{590, 590, 590, 10}
        << "0/100/100 0/100/700 0/100/1300 1/100/100" << 2;
    // 1791 + 10 is one more than the usable 1800, so the line moves on even from an untouched
    // page, and is then placed there although it does not fit.
    QTest::newRow("over-tall first line leaves an empty first page")
        << 2000 << 2000 << QList<int>{1791} << "1/100/100" << 2;
    QTest::newRow("over-tall line mid-page, then the next line on its own page")
        << 2000 << 2000 << QList<int>{50, 1800, 50} << "0/100/100 1/100/100 2/100/100" << 3;
    QTest::newRow("line exactly as tall as the usable height fits a fresh page")
        << 2000 << 2000 << QList<int>{1790, 1790} << "0/100/100 1/100/100" << 2;
    QTest::newRow("each page restarts at the top margin")
        << 2000 << 2000 << QList<int>{890, 890, 890, 890, 890}
        << "0/100/100 0/100/1000 1/100/100 1/100/1000 2/100/100" << 3;
    // A4 at 300 dpi: integer divisions drop the remainders (123, 175, usable 3158).
    QTest::newRow("margins are integer divisions")
        << 2479 << 3508 << QList<int>{3148, 0} << "0/123/175 1/123/175" << 2;
    QTest::newRow("empty line still advances by the gap")
        << 2479 << 3508 << QList<int>{0, 0, 40} << "0/123/175 0/123/185 0/123/195" << 1;
}

void TestPageLayout::placesLines()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QList<int>, heights);
    QFETCH(QString, expected);
    QFETCH(int, pages);

    const PageGeometry geometry{width, height};
    QCOMPARE(describe(layoutPages({heights.begin(), heights.end()}, geometry)), expected);

    // Placements cannot show the count for an empty list, so the cursor is asked: it stands at one
    // page before anything is placed.
    PageCursor cursor(geometry);
    for (int h : heights)
        cursor.place(h);
    QCOMPARE(cursor.pageCount(), pages);
}

void TestPageLayout::pageCountWithoutPlacing_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("lineHeight");

    // 2000 high: usable height 1800.
    QTest::newRow("many lines a page") << 2000 << 50;
    QTest::newRow("exact fit") << 2000 << 590;
    QTest::newRow("one pixel over") << 2000 << 591;
    QTest::newRow("as tall as the usable height") << 2000 << 1790;
    // No page can hold such a line, so each takes a new one and the first stays empty: n lines
    // give n + 1 pages.
    QTest::newRow("taller than the usable height") << 2000 << 1791;
    QTest::newRow("empty lines, A4 at 300 dpi") << 3508 << 0;
}

// Agrees with placing the lines one at a time, for every count up to a few pages.
void TestPageLayout::pageCountWithoutPlacing()
{
    QFETCH(int, height);
    QFETCH(int, lineHeight);
    const PageGeometry geometry{2000, height};
    PageCursor cursor(geometry);
    QCOMPARE(pageCountFor(0, lineHeight, geometry), 1);
    // The cursor is kept across the loop, so after each step it has placed exactly the number of
    // lines asked about.
    for (int lines = 1; lines <= 1000; ++lines) {
        cursor.place(lineHeight);
        QCOMPARE(pageCountFor(lines, lineHeight, geometry), cursor.pageCount());
    }
}

QTEST_APPLESS_MAIN(TestPageLayout)
#include "tst_pagelayout.moc"
