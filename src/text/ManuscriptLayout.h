#pragma once

#include "text/AozoraText.h"

#include <QList>

// Vertical 20 x 20 manuscript paper (原稿用紙): which characters, rubies and dots go into which
// cell of which page. count_chars counts its sheets with this same model.
//
// Columns run right to left, cells top to bottom. Each line of the text starts a new column;
// an empty line is an empty column. A character of 、。，．」』）］ that would start a column
// after a full one hangs below that column's last cell instead (a run of them all hang, one
// below the other). Small kana take a cell like any character; a character outside the BMP
// takes one cell. Runs of half-width ASCII (U+0021..U+007E, with single spaces between them):
// a run of digits only sits upright two to a cell (縦中横: "2026" is 20|26, "123" is 12|3);
// any other run is turned 90 degrees, also two characters to a cell. ［＃改ページ］ starts a new
// page unless the page is still empty; in mid-line the rest of the line starts the new page.
namespace manuscript {
constexpr int Columns = 20;
constexpr int Rows = 20;
} // namespace manuscript

// The sheet a text is laid out on: columns of rows cells. The standard is the 20 x 20 sheet
// that count_chars counts; contests also ask for 20 x 10 and for gridless sheets of 40 x 30
// and 42 x 34 (characters a column x columns a sheet).
struct ManuscriptFormat
{
    int columns = manuscript::Columns;
    int rows = manuscript::Rows;
    bool grid = true; // cells drawn (原稿用紙), or only the frame

    bool operator==(const ManuscriptFormat&) const = default;
    // The formats offered, the standard first.
    static const QList<ManuscriptFormat>& offered();
    // "20 × 20", "40 × 30（罫なし）"
    QString caption() const;
};

enum class CellKind {
    Normal,      // one character, upright or as the font's vertical form
    Hanging,     // one of 、。，．」』）］ below a full column: row >= Rows
    DigitPair,   // one or two half-width digits, or of ! and ?, side by side, upright; or a
                 // 縦中横 note's text
    TurnedLatin, // one or two half-width characters turned 90 degrees clockwise
};

struct ManuscriptCell
{
    int column = 0;      // 0..columns-1 of the format, 0 = the rightmost column of the page
    int row = 0;         // 0..rows-1 from the top; rows = hanging below the last
    qsizetype start = 0; // the UTF-16 units of AozoraText::text drawn in this cell
    qsizetype length = 0;
    CellKind kind = CellKind::Normal;
    bool dots = false;                    // a 傍点 or 傍線 on the right of this cell (mark)
    MarkStyle mark = MarkStyle::None;     // what is on the right
    MarkStyle leftMark = MarkStyle::None; // what is on the left (左に傍点 …)
};

// One column's share of a ruby: `ruby` goes beside rows row..row+rows-1 of `column`. A base
// that a column end (or a page end) cuts is split, and its reading with it, in proportion to
// the cells on each side (never splitting a character).
struct ManuscriptRuby
{
    int column = 0;
    int row = 0;
    int rows = 1;
    QString ruby;
};

struct ManuscriptPage
{
    ManuscriptFormat format;
    int columnCount = 0;           // columns used, empty ones included
    QString text;                  // what the cells' start and length index (shared)
    QList<ManuscriptCell> cells;   // in text order
    QList<ManuscriptRuby> rubies;  // in text order
    QList<Annotation> annotations; // those touching the page (readings: text().ruby())
    qsizetype start = 0;           // the page's stretch of AozoraText::text
    qsizetype end = 0;
    // Where text lines up with the source it was read from, as AozoraText::anchors do
    // (ManuscriptIndex's pages only).
    QList<AozoraAnchor> sources;
};

class ManuscriptLayout
{
public:
    // One linear pass that keeps where each page starts, not where each character goes. The
    // text is held by value (shared, not copied).
    explicit ManuscriptLayout(const AozoraText& text, ManuscriptFormat format = {});

    // Sheets of paper; 0 for a text with no line at all. Equals count_chars's sheets.
    int pageCount() const;
    // Lays out that page alone; index in 0..pageCount()-1.
    ManuscriptPage page(int index) const;
    // The page holding a position of AozoraText::text (the last page for the end; 0 when there
    // are no pages).
    int pageOf(qsizetype textPosition) const;

    const AozoraText& text() const { return m_text; }

    // What a page needs to be laid out on its own: where it starts; when that falls inside a
    // run of half-width characters, where the run ends and how it is drawn; the first
    // annotation that may reach it.
    struct PageStart
    {
        qsizetype position = 0;
        qsizetype runEnd = 0;
        CellKind runKind = CellKind::Normal;
        qsizetype firstAnnotation = 0;
        qint16 top = 0; // the row the page's first column begins at (字下げ of its line)
    };

private:
    AozoraText m_text;
    ManuscriptFormat m_format;
    QList<PageStart> m_pages;
};
