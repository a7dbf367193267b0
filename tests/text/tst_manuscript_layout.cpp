/*
 * Checks where each character lands on a manuscript sheet, mostly by probes that tie a position in
 * the parsed text to a page, column, row and kind. Table rows go through parseAozora and
 * ManuscriptLayout, and the page counts of countForWriter and ManuscriptIndex are held against the
 * same source. Ruby and emphasis dots are read from a single page, and other sheet formats are
 * also compared page by page with the index. A last test lays out random documents and compares
 * every cell with modelLayout, a second implementation of the same rules. Positions count the text
 * left after notation is taken out, with line breaks still in it.
 */
#include "text/AozoraText.h"
#include "text/ManuscriptIndex.h"
#include "text/ManuscriptLayout.h"
#include "core/WriterCounts.h"
#include "ManuscriptDescription.h"
#include "ManuscriptReference.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>

namespace {

// Flattens the pages into one list in page order. A cell's column starts again at 0 on each page,
// so the page number is stored with it; otherwise cells of different pages could not be told apart
// when compared with the model.
QList<PlacedCell> laidOut(const ManuscriptLayout& layout)
{
    QList<PlacedCell> cells;
    for (int p = 0; p < layout.pageCount(); ++p)
        for (const ManuscriptCell& c : layout.page(p).cells)
            cells.append({p, c.column, c.row, c.start, c.length, c.kind});
    return cells;
}

// Gives each cell as page/column/row, kind letter and characters, so two layouts compare as
// strings and a failure shows readable places. The letters are indexed by the kind's number, so
// "NHDL" must follow the order of that enum, here and in the probes. The cell's characters are
// filled in last, so a percent sign in them cannot be taken for a placeholder.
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

// Each slot runs once for every row its _data partner adds. Slots that only call cells() still get
// their own rows, because QFETCH reads the row of the test function being run; this gives each
// rule its own name in the results while the check is written once.
class TestManuscriptLayout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cells_data();
    void cells();
    void lineStartRule_data();
    void lineStartRule() { cells(); }
    void lineEndRule_data();
    void lineEndRule() { cells(); }
    void inseparableRule_data();
    void inseparableRule() { cells(); }
    void hangingRule_data();
    void hangingRule() { cells(); }
    void layoutNotes_data();
    void layoutNotes() { cells(); }
    void marks_data();
    void marks();
    void formats_data();
    void formats();
    void agreesWithModel();
};

// Shared by the _data functions whose rows end up in cells(), which fetches these columns by name.
// Probe positions are those of the parsed text: in ｜かな《仮名》と東京《とうきょう》へ the bar and the readings are
// gone, so と is 2 and へ is 5.
static void addCellColumns()
{
    QTest::addColumn<QString>("source");
    // Text position = page/column/row and kind (N normal, H hanging, D digits, L turned) of
    // the cell holding it.
    QTest::addColumn<QString>("probes");
    QTest::addColumn<int>("pages");
}

void TestManuscriptLayout::cells_data()
{
    addCellColumns();
    const QString column(20, u'あ');

    // No text gives no page at all, rather than one empty sheet. The empty probe string is why
    // cells() skips empty parts when it splits.
    QTest::newRow("empty") << QString() << QString() << 0;
    // Rows of a full column are 0 to 19, so a hanging mark is reported at row 20, outside the
    // grid, and the next character opens column 1 as if the mark took no room.
    QTest::newRow("a stop hangs below a full column")
        << (column + u"。あ"_qs) << u"19=0/0/19N 20=0/0/20H 21=0/1/0N"_qs << 1;
    QTest::newRow("a stop that starts a line takes a cell")
        << (column + u"\n。"_qs) << u"21=0/1/0N"_qs << 1;
    QTest::newRow("a line longer than a page")
        << QString(401, u'あ') << u"399=0/19/19N 400=1/0/0N"_qs << 2;
    // CR LF counts as one line break but as two text positions: the breaks fill positions 1 to 5,
    // so い is at 6, and the two empty lines leave columns 1 and 2 blank before it.
    QTest::newRow("empty lines are empty columns")
        << u"あ\r\n\r\n\nい"_qs << u"0=0/0/0N 6=0/3/0N"_qs << 1;
    QTest::newRow("ruby takes no cell, explicit and implicit")
        << u"｜かな《仮名》と東京《とうきょう》へ"_qs << u"2=0/0/2N 5=0/0/5N"_qs << 1;
    // The line holding only the note disappears together with its line break. The parsed text is
    // あ, one break and い, which puts い at 2 and at the very first column of the new page.
    QTest::newRow("page break on its own line")
        << u"あ\n［＃改ページ］\nい"_qs << u"0=0/0/0N 2=1/0/0N"_qs << 2;
    QTest::newRow("page break in mid-line")
        << u"あい［＃改ページ］う"_qs << u"1=0/0/1N 2=1/0/0N"_qs << 2;
    // A break is acted on only when the current page already has something on it. The one before あ
    // and the second of the two neighbours therefore add nothing, and the total stays at two
    // pages.
    QTest::newRow("page break on an empty page starts none")
        << u"［＃改ページ］\nあ\n［＃改ページ］\n［＃改ページ］\nい"_qs << u"0=0/0/0N 2=1/0/0N"_qs
        << 2;
    // Only the note's own line vanishes. The empty line after it is real text and takes column 0
    // of the new page, so い stands in column 1.
    QTest::newRow("page break before an empty line")
        << u"あ\n［＃改ページ］\n\nい"_qs << u"3=1/1/0N"_qs << 2;
    QTest::newRow("dots take no cell") << u"重要［＃「重要」に傍点］だ"_qs << u"2=0/0/2N"_qs << 1;
    QTest::newRow("digits pair in a cell")
        << u"2026年"_qs << u"0=0/0/0D 1=0/0/0D 2=0/0/1D 4=0/0/2N"_qs << 1;
    QTest::newRow("an odd digit sits alone")
        << u"第123話"_qs << u"1=0/0/1D 3=0/0/2D 4=0/0/3N"_qs << 1;
    // The space at 2 lies inside the Latin run and is turned with it, while the one at 7 follows で
    // and is an ordinary cell. The digits 6 and 4 are upright even though the turned full stop
    // stands between them.
    QTest::newRow("latin turned two to a cell, spaces within, digits upright")
        << u"Qt 6.4で a"_qs << u"0=0/0/0L 2=0/0/1L 3=0/0/2D 4=0/0/3L 5=0/0/4D 6=0/0/5N 7=0/0/6N 8=0/0/7L"_qs << 1;
    QTest::newRow("digits after a full column start the next")
        << (column + u"12"_qs) << u"20=0/1/0D"_qs << 1;
    QTest::newRow("small kana take a cell") << u"きゃっと"_qs << u"1=0/0/1N 2=0/0/2N"_qs << 1;
    QTest::newRow("outside the BMP one cell")
        << QString::fromUcs4(U"𠮷野家") << u"1=0/0/0N 2=0/0/1N"_qs << 1;
}

// One row per JLREQ class of the characters a column may not begin with, each after a full
// column: the last character moves on with it (追い出し); small kana, ー and the rest start the
// next column as they are.
void TestManuscriptLayout::lineStartRule_data()
{
    addCellColumns();
    const QString column(20, u'あ');
    const QList<std::pair<const char*, QString>> pushed{
        {"cl-02 closing bracket 〕", u"〕"_qs}, {"cl-02 closing bracket 》", u"》"_qs},
        {"cl-02 closing bracket 】", u"】"_qs}, {"cl-02 closing quote ”", u"”"_qs},
        {"cl-02 closing bracket 〟", u"〟"_qs}, {"cl-02 closing bracket ｝", u"｝"_qs},
        {"cl-02 closing bracket 〉", u"〉"_qs}, {"cl-03 wave dash ～", u"～"_qs},
        {"cl-03 hyphen ‐", u"‐"_qs},            {"cl-04 ！", u"！"_qs},
        {"cl-04 ？", u"？"_qs},                  {"cl-04 ‼", u"‼"_qs},
        {"cl-04 ⁇", u"⁇"_qs},                    {"cl-05 ・", u"・"_qs},
        {"cl-05 ：", u"："_qs},                  {"cl-05 ；", u"；"_qs},
        {"cl-09 々", u"々"_qs},                  {"cl-09 ゝ", u"ゝ"_qs},
        {"cl-09 ゞ", u"ゞ"_qs},                  {"cl-09 ヽ", u"ヽ"_qs},
        {"cl-09 ヾ", u"ヾ"_qs},                  {"cl-09 〻", u"〻"_qs}};
    // The mark is at 20 and would open column 1. Character 19 goes over with it, so column 0 ends
    // at row 18 with its last cell blank, and い follows at row 2.
    for (const auto& [name, c] : pushed)
        QTest::newRow(name) << (column + c + u"い"_qs) << u"18=0/0/18N 19=0/1/0N 20=0/1/1N 21=0/1/2N"_qs
                            << 1;
    const QList<std::pair<const char*, QString>> free{
        {"cl-10 ー starts a column", u"ー"_qs},   {"cl-11 ゃ starts a column", u"ゃ"_qs},
        {"cl-11 ッ starts a column", u"ッ"_qs},   {"cl-01 「 starts a column", u"「"_qs},
        {"cl-08 a single … starts a column", u"…"_qs}};
    for (const auto& [name, c] : free)
        QTest::newRow(name) << (column + c + u"い"_qs) << u"19=0/0/19N 20=0/1/0N 21=0/1/1N"_qs << 1;
    QTest::newRow("a mark in mid-column stays")
        << (QString(10, u'あ') + u"！」あ"_qs) << u"10=0/0/10N 11=0/0/11N"_qs << 1;
    QTest::newRow("two closing marks move on with the character before")
        << (column + u"！？い"_qs) << u"19=0/1/0N 20=0/1/1N 21=0/1/2N"_qs << 1;
    // The pair 12 shares the last cell, and what moves is the whole cell: both digits go to column
    // 1 and ！ follows in row 1. Splitting the pair would leave a digit behind.
    QTest::newRow("digits before a mark move on with it")
        << (QString(19, u'あ') + u"12！"_qs) << u"18=0/0/18N 19=0/1/0D 21=0/1/1N"_qs << 1;
    // The rule reaches back over a page end too. Without it 399 would stay at 0/19/19 and ！ would
    // stand alone at the head of the second page.
    QTest::newRow("a mark at the head of a page takes a character from the page before")
        << (QString(400, u'あ') + u"！"_qs) << u"398=0/19/18N 399=1/0/0N 400=1/0/1N"_qs << 2;
    QTest::newRow("a mark that starts its line takes its cell")
        << (column + u"\n！"_qs) << u"21=0/1/0N"_qs << 1;
    // No break in this run can satisfy the rule, since every character after あ is a mark. The
    // layout must still come to an end: of 26 cells, six stay in column 0 and the last twenty fill
    // column 1.
    QTest::newRow("a run of marks longer than a column goes as it can")
        << (u"あ"_qs + QString(25, u'！')) << u"0=0/0/0N 5=0/0/5N 6=0/1/0N 25=0/1/19N"_qs << 1;
}

// Opening brackets (cl-01) never end a column: one in the last cell moves on with the text it
// opens.
void TestManuscriptLayout::lineEndRule_data()
{
    addCellColumns();
    const QString almost(19, u'あ');
    // Nineteen characters put the bracket at 19, in the last cell. It moves to column 1 with い
    // after it, and row 19 of column 0 stays blank.
    for (const QString& c : QStringList{u"「"_qs, u"『"_qs, u"（"_qs, u"［"_qs, u"〔"_qs,
                                         u"【"_qs, u"〈"_qs, u"｛"_qs, u"“"_qs, u"‘"_qs,
                                         u"〝"_qs})
        QTest::newRow(qPrintable(u"cl-01 "_qs + c + u" at the foot"_qs))
            << (almost + c + u"い"_qs) << u"18=0/0/18N 19=0/1/0N 20=0/1/1N"_qs << 1;
    QTest::newRow("cl-01 in mid-column stays")
        << (QString(10, u'あ') + u"「い"_qs) << u"10=0/0/10N"_qs << 1;
    QTest::newRow("two opening brackets at the foot move on together")
        << (QString(18, u'あ') + u"「『い"_qs) << u"17=0/0/17N 18=0/1/0N 19=0/1/1N 20=0/1/2N"_qs
        << 1;
    QTest::newRow("latin after an opening bracket")
        << (almost + u"「Qt」"_qs) << u"19=0/1/0N 20=0/1/1L 22=0/1/2N"_qs << 1;
    QTest::newRow("an opening bracket at a page's last cell")
        << (QString(399, u'あ') + u"「い"_qs) << u"398=0/19/18N 399=1/0/0N 400=1/0/1N"_qs << 2;
    // The line has nothing more to carry over, so moving the bracket would only leave it alone in
    // a column of its own. It keeps the last cell and い starts column 1 as the next line.
    QTest::newRow("an opening bracket at a line's end stays")
        << (almost + u"「\nい"_qs) << u"19=0/0/19N 21=0/1/0N"_qs << 1;
}

// …… and ―― (cl-08) never split across columns; a single one may stand anywhere.
void TestManuscriptLayout::inseparableRule_data()
{
    addCellColumns();
    const QString almost(19, u'あ');
    QTest::newRow("…… across a column end")
        << (almost + u"……い"_qs) << u"18=0/0/18N 19=0/1/0N 20=0/1/1N"_qs << 1;
    QTest::newRow("―― across a column end")
        << (almost + u"――い"_qs) << u"19=0/1/0N 20=0/1/1N"_qs << 1;
    QTest::newRow("‥‥ across a column end") << (almost + u"‥‥"_qs) << u"19=0/1/0N"_qs << 1;
    // The pair takes rows 18 and 19 exactly, so nothing moves. This is the boundary of the row
    // above, where the pair starts one cell lower and goes over whole.
    QTest::newRow("…… within a column") << (QString(18, u'あ') + u"……い"_qs)
                                         << u"18=0/0/18N 19=0/0/19N 20=0/1/0N"_qs << 1;
    QTest::newRow("…… then a stop at the foot")
        << (QString(18, u'あ') + u"……。"_qs) << u"18=0/0/18N 19=0/0/19N 20=0/0/20H"_qs << 1;
    QTest::newRow("…… across a page end")
        << (QString(399, u'あ') + u"……"_qs) << u"399=1/0/0N 400=1/0/1N"_qs << 2;
    // 22 dashes cannot fit in a column of 20, so the run has to be split somewhere. Of the 27
    // cells, seven stay in column 0, two of them dashes, and the last twenty fill column 1.
    QTest::newRow("a dash longer than a column goes as it can")
        << (QString(5, u'あ') + QString(22, u'―')) << u"5=0/0/5N 6=0/0/6N 7=0/1/0N 26=0/1/19N"_qs
        << 1;
}

// ぶら下げ: one of 、。，．」』）］ may hang below a full column; a second one, or a mark of
// another class, moves on with the character before instead.
void TestManuscriptLayout::hangingRule_data()
{
    addCellColumns();
    const QString column(20, u'あ');
    for (const QString& c :
         QStringList{u"、"_qs, u"。"_qs, u"，"_qs, u"．"_qs, u"」"_qs, u"』"_qs, u"）"_qs, u"］"_qs})
        QTest::newRow(qPrintable(c + u" hangs"_qs))
            << (column + c + u"い"_qs) << u"19=0/0/19N 20=0/0/20H 21=0/1/0N"_qs << 1;
    // Only one mark fits below the foot, and 。 may not open the next column. So neither hangs:
    // character 19 moves on and both marks follow it as normal cells in rows 1 and 2.
    QTest::newRow("two marks do not both hang")
        << (column + u"」。い"_qs) << u"19=0/1/0N 20=0/1/1N 21=0/1/2N"_qs << 1;
    QTest::newRow("a mark after a closing mark hangs")
        << (QString(19, u'あ') + u"！。"_qs) << u"19=0/0/19N 20=0/0/20H"_qs << 1;
    QTest::newRow("a stop after ！ past the foot moves both on")
        << (column + u"！。"_qs) << u"19=0/1/0N 20=0/1/1N 21=0/1/2N"_qs << 1;
    // The opening bracket may keep the last cell here because its closing partner hangs below it
    // in the same column, so the bracket is not what the column ends with.
    QTest::newRow("an opening bracket and its closing one at the foot")
        << (QString(19, u'あ') + u"「」"_qs) << u"19=0/0/19N 20=0/0/20H"_qs << 1;
    // Position 400 would be the first cell of a second page, but hanging keeps it in column 19 of
    // the first, so the text still counts as one sheet.
    QTest::newRow("a hanging mark in the last column stays on its page")
        << (column.repeated(20) + u"。"_qs) << u"400=0/19/20H"_qs << 1;
    // The half-width stop is turned Latin and opens column 1 at row 0. Row 0 also shows that no
    // character was brought over with it, as a full-width closing mark would have done.
    QTest::newRow("half-width stops never hang")
        << (column + u"."_qs) << u"20=0/1/0L"_qs << 1;
}

// 字下げ, 地付き, 地からN字上げ and 縦中横 on the sheet.
void TestManuscriptLayout::layoutNotes_data()
{
    addCellColumns();
    // The indent holds for the columns the line flows into as well: each has 18 usable cells, rows
    // 2 to 19, so character 18 lands at row 2 of column 1.
    QTest::newRow("字下げ of one line, every column of it")
        << (u"［＃２字下げ］"_qs + QString(25, u'あ')) << u"0=0/0/2N 17=0/0/19N 18=0/1/2N"_qs << 1;
    // Three cells of indent leave 17, so the column is full at character 16 and ！ at 17 would open
    // the next. Character 16 moves with it, and both start from row 3, not row 0.
    QTest::newRow("字下げ in kanji numerals, the rules in the narrower column")
        << (u"［＃三字下げ］"_qs + QString(17, u'あ') + u"！"_qs)
        << u"0=0/0/3N 15=0/0/18N 16=0/1/3N 17=0/1/4N"_qs << 1;
    QTest::newRow("a hanging mark below an indented column")
        << (u"［＃２字下げ］"_qs + QString(18, u'あ') + u"。"_qs) << u"17=0/0/19N 18=0/0/20H"_qs << 1;
    // The two note lines leave no column behind. The empty line inside the block still takes
    // column 1, and う returns to row 0 once the block is closed.
    QTest::newRow("a block of 字下げ")
        << u"［＃ここから１字下げ］\nあ\n\nい\n［＃ここで字下げ終わり］\nう"_qs
        << u"0=0/0/1N 3=0/2/1N 5=0/3/0N"_qs << 1;
    QTest::newRow("地付き")
        << u"［＃地付き］終わり"_qs << u"0=0/0/17N 2=0/0/19N"_qs << 1;
    // The text after the note is set against the foot of the same column with two cells left free,
    // so its two characters take rows 16 and 17 above the blank rows 18 and 19.
    QTest::newRow("地から２字上げ in mid-line")
        << u"本文［＃地から２字上げ］署名"_qs << u"0=0/0/0N 1=0/0/1N 2=0/0/16N 3=0/0/17N"_qs << 1;
    // 25 characters cannot stand against the foot of a column of 20, so the text is laid from row
    // 0 like any other and ends at row 4 of column 1.
    QTest::newRow("地付き that does not fit flows on")
        << (u"［＃地付き］"_qs + QString(25, u'あ')) << u"0=0/0/0N 24=0/1/4N"_qs << 1;
    QTest::newRow("a block of 地付き")
        << u"［＃ここから地付き］\nあ\nいい\n［＃ここで地付き終わり］\nう"_qs
        << u"0=0/0/19N 2=0/1/18N 5=0/2/0N"_qs << 1;
    QTest::newRow("縦中横 takes one upright cell")
        << u"え!?［＃「!?」は縦中横］と"_qs << u"1=0/0/1D 2=0/0/1D 3=0/0/2N"_qs << 1;
    // Without the note the digits would pair as 10 and 0 in two cells. With it all three share row
    // 1, so 話 is in row 2.
    QTest::newRow("縦中横 of three digits")
        << u"第100話［＃「100」は縦中横］"_qs << u"1=0/0/1D 3=0/0/1D 4=0/0/2N"_qs << 1;
    // The note comes after the text it names, yet the single cell it makes already counts at the
    // foot: !? fills row 19, and ！ takes that cell along to column 1.
    QTest::newRow("縦中横 before a closing mark at the foot moves on with it")
        << (QString(19, u'あ') + u"!?！と［＃「!?」は縦中横］"_qs)
        << u"18=0/0/18N 19=0/1/0D 21=0/1/1N"_qs << 1;
    // A note of this kind acts on its own line only, and here that line has no text. It goes away
    // with its break and neither あ nor い is shifted.
    QTest::newRow("a line of notes only moves nothing")
        << u"［＃地付き］\nあ\n［＃３字下げ］\nい"_qs << u"0=0/0/0N 2=0/1/0N"_qs << 1;
}

// Runs one row of a probe table. The page count must be the same from the layout, from the
// writer's count and from the index, and then each probe is looked up in the flattened cells.
void TestManuscriptLayout::cells()
{
    QFETCH(QString, source);
    QFETCH(QString, probes);
    QFETCH(int, pages);
    const ManuscriptLayout layout(parseAozora(source));
    QCOMPARE(layout.pageCount(), pages);
    QCOMPARE(countForWriter(source).manuscriptPages, qsizetype(pages));
    QCOMPARE(ManuscriptIndex(source).pageCount(), pages); // what the window reads through
    const QList<PlacedCell> cells = laidOut(layout);
    static const QRegularExpression probe(u"^(\\d+)=(\\d+)/(\\d+)/(\\d+)([NHDL])$"_qs);
    for (const QString& p : probes.split(u' ', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = probe.match(p);
        QVERIFY2(m.hasMatch(), qPrintable(p));
        const qsizetype at = m.captured(1).toLongLong();
        // A cell covers its start up to but not including its end, so any position inside it finds
        // it: the second digit of a pair or the second half of a character outside the BMP as well
        // as the first.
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
        // The probe is rebuilt from the cell found and compared as a whole, so a failure prints
        // the actual place and kind next to the expected one.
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
    // The base is cut after 漢, so the reading is shared out by cells: two characters go to the
    // first part and one to the second. Each part is an entry of its own with its own row count.
    QTest::newRow("ruby split at a column end")
        << (almostColumn + u"漢字《かんじ》"_qs) << 0 << u"0/19+1:かん 1/0+1:じ"_qs << QString();
    QTest::newRow("ruby split at a page end, first page")
        << (QString(399, u'あ') + u"漢字《かんじ》"_qs) << 0 << u"19/19+1:かん"_qs << QString();
    // Same source as the row above, read from the other page. Columns count from the page's own
    // start, and a page lists just the part of the reading that belongs to its cells.
    QTest::newRow("ruby split at a page end, second page")
        << (QString(399, u'あ') + u"漢字《かんじ》"_qs) << 1 << u"0/0+1:じ"_qs << QString();
    // One base character is left at the foot and three go over. A quarter of a one-character
    // reading comes to nothing, so that part gets no entry and じ goes whole to the three.
    QTest::newRow("a share too small for a character is left out")
        << (almostColumn + u"｜漢字熟語《じ》"_qs) << 0 << u"1/0+3:じ"_qs << QString();
    QTest::newRow("dots on each cell of the target")
        << u"これは重要［＃「重要」に傍点］です"_qs << 0 << QString() << u"0/3 0/4"_qs;
    QTest::newRow("dots and ruby on one base")
        << u"｜漢字《かんじ》［＃「漢字」に傍点］"_qs << 0 << u"0/0+2:かんじ"_qs << u"0/0 0/1"_qs;
    // Dots belong to cells, not characters. The 2 shares a cell with the 1, so the whole pair at
    // row 1 is marked.
    QTest::newRow("dots on a digit pair mark its cell")
        << u"第12話［＃「2」に傍点］"_qs << 0 << QString() << u"0/1"_qs;
}

// Looks at one page and lists its rubies and dotted cells in the order the page holds them. The
// joined strings must match completely, so an extra mark fails as surely as a missing one.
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

void TestManuscriptLayout::formats_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("probes"); // as in cells()
    QTest::addColumn<int>("pages");
    // Ten columns of 20 make 200 cells, so character 199 is the last of the first sheet and 200
    // opens the second.
    QTest::newRow("20 x 10: ten columns a sheet")
        << 1 << QString(201, u'あ') << u"19=0/0/19N 20=0/1/0N 199=0/9/19N 200=1/0/0N"_qs << 2;
    // 。 at 40 hangs at row 40, just past a column of 40. The い then fill rows 0 to 38 of column 1,
    // which puts 「 at 80 in the last cell, and it moves on to column 2.
    QTest::newRow("40 x 30: a column of 40, the rules at its foot")
        << 2 << (QString(40, u'あ') + u"。"_qs + QString(39, u'い') + u"「う"_qs)
        << u"39=0/0/39N 40=0/0/40H 41=0/1/0N 80=0/2/0N"_qs << 1;
    QTest::newRow("42 x 34: 34 columns a sheet")
        << 3 << u"あ\n"_qs.repeated(35) << u"66=0/33/0N 68=1/0/0N"_qs << 2;
}

// Sheets of the other formats, laid out whole and read from their lines alike; count_chars
// counts 20 x 20 sheets whatever the window shows.
void TestManuscriptLayout::formats()
{
    QFETCH(int, format);
    QFETCH(QString, source);
    QFETCH(QString, probes);
    QFETCH(int, pages);
    const ManuscriptFormat f = ManuscriptFormat::offered()[format];
    const ManuscriptLayout layout(parseAozora(source), f);
    QCOMPARE(layout.pageCount(), pages);
    const ManuscriptIndex index = [&] {
        // The format is handed over with the lines when the index is created unread, so nothing is
        // settled before it is known. Reading on by the length of the source then takes in the
        // whole text in one step.
        ManuscriptIndex i = ManuscriptIndex::unread(std::make_shared<StringLines>(source), f);
        i.readMore(source.size());
        return i;
    }();
    QCOMPARE(index.pageCount(), pages);
    // The model is run again without a format to get the standard sheet count. The expected pages
    // of the row cannot serve here, since they are counted in the row's own format.
    int standard = 0;
    modelLayout(parseAozora(source), &standard);
    QCOMPARE(countForWriter(source).manuscriptPages, qsizetype(standard));
    for (const QString& p : probes.split(u' ')) {
        const qsizetype at = p.section(u'=', 0, 0).toLongLong();
        const QString where = p.section(u'=', 1);
        const int page = layout.pageOf(at);
        // Stays empty when no cell of the page holds the position, so the comparison below fails
        // instead of passing unnoticed.
        QString got;
        for (const ManuscriptCell& c : layout.page(page).cells)
            if (c.start <= at && at < c.start + c.length)
                got = QStringLiteral("%1/%2/%3%4").arg(page).arg(c.column).arg(c.row).arg(
                    QStringLiteral("NHDL")[int(c.kind)]);
        QCOMPARE(got, where);
    }
    for (int p = 0; p < pages; ++p) {
        QCOMPARE(index.page(p).format, f);
        // A page of the index holds its own text and counts from 0, while a page of the layout
        // keeps positions of the whole text. Passing each one's origin makes the two descriptions
        // comparable.
        QCOMPARE(describePage(index.page(p), 0), describePage(layout.page(p), layout.page(p).start));
    }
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
                           u"！"_qs,
                           u"…"_qs,
                           u"々"_qs,
                           u"（"_qs,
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
    // A fixed seed gives the same documents on every run, so a failing round can be repeated.
    QRandomGenerator random(33);
    for (int round = 0; round < 1500; ++round) {
        QString source;
        const int length = int(random.bounded(0, 900));
        // Long stretches of one piece make full columns and pages likely.
        for (int i = 0; i < length;) {
            const QString& piece = pool[random.bounded(int(pool.size()))];
            const int repeat = random.bounded(8) == 0 ? int(random.bounded(1, 60)) : 1;
            // Pieces longer than two UTF-16 units are notation and go in once. CR LF and the
            // character outside the BMP are two units long and may still be repeated.
            source += piece.repeated(piece.size() > 2 ? 1 : repeat);
            // Counts repeats, not characters, and does so even for notation added once. The length
            // is therefore only a rough measure of the document; 0 gives an empty one, which must
            // come out as no pages.
            i += repeat;
        }
        const AozoraText parsed = parseAozora(source);
        // Every fourth round on a sheet of another format; count_chars counts standard sheets.
        const ManuscriptFormat format =
            ManuscriptFormat::offered()[round % 4 == 3 ? 1 + round / 4 % 3 : 0];
        const ManuscriptLayout layout(parsed, format);
        int modelPages = 0;
        const QList<PlacedCell> expected = modelLayout(parsed, &modelPages, format);
        QCOMPARE(layout.pageCount(), modelPages);
        // Comparing the descriptions checks place, kind, characters and order of all cells at
        // once, and shows where the two layouts part.
        QCOMPARE(describe(laidOut(layout), parsed.text), describe(expected, parsed.text));
        for (const PlacedCell& c : expected)
            QCOMPARE(layout.pageOf(c.start), c.page);

        const WriterCounts counts = countForWriter(source);
        // The model's page count can be used as it is only when the round was laid out in the
        // default format. Otherwise the model runs once more for standard sheets.
        int standardPages = modelPages;
        if (!(format == ManuscriptFormat()))
            modelLayout(parsed, &standardPages);
        QCOMPARE(counts.manuscriptPages, qsizetype(standardPages));
        // Line breaks are not counted as characters. Converting to UCS-4 makes a surrogate pair
        // count as one, which the size of the QString would count as two.
        QString bare = parsed.text;
        bare.remove(u'\r').remove(u'\n');
        QCOMPARE(counts.characters, qsizetype(bare.toUcs4().size()));
        // Takes the half-width and the ideographic space out of the same string, so this has to
        // come after the full character count above.
        QCOMPARE(counts.withoutBlanks,
                 qsizetype(bare.remove(u' ').remove(u'\u3000').toUcs4().size()));
    }
}

// Runs the tests without a GUI application. The moc output is included below because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestManuscriptLayout)
#include "tst_manuscript_layout.moc"
