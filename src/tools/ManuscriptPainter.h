#pragma once

#include "text/ManuscriptLayout.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <memory>

class QPainter;
class VerticalText;

// Draws one manuscript sheet: the 20 x 20 grid right to left, the centre strip (柱) with the
// file's name and "N / M", the characters, rubies beside their bases and dots beside marked
// cells. The same drawing goes to the screen, to PDF and to paper; into a PDF the glyphs go as
// outlines and the sheet's characters as a text layer in reading order (TextLayer).
//
// Rubies follow JLREQ: a reading shorter than its base is spread over it; a longer one may
// reach over a neighbouring cell by one ruby character where that cell holds kana (or
// nothing) with no ruby or dots of its own, never past the frame nor into another ruby; what
// still does not fit is set smaller, down to RubyFloor of its size, and the rest is cut off.
// Dots go in the ruby strip, or at the cell's left edge where a ruby stands beside it.
class ManuscriptPainter
{
public:
    ManuscriptPainter();
    ~ManuscriptPainter();

    struct Sheet
    {
        const ManuscriptPage* page = nullptr; // null: an empty sheet
        QStringView text;                     // the text the page's cells index
        QString title;
        int number = 1; // from 1
        int count = 1; // 0 while not known yet
        ManuscriptFormat format;
    };

    // area: the paper, in the painter's device pixels; the sheet is centred in it.
    void paint(QPainter& painter, const QRectF& area, const Sheet& sheet);

    // The geometry of a sheet in an area, for the drawing and the tests.
    struct Grid
    {
        qreal cell = 0;  // side of a square cell
        qreal strip = 0; // the ruby strip right of each column's cells
        qreal centre = 0; // the centre strip's width
        QPointF topRight; // the grid's outer top right corner
        int columns = manuscript::Columns;
        int rows = manuscript::Rows;
        int centreAfter = manuscript::Columns / 2; // columns right of the centre strip
        bool lines = true;                         // cells drawn, or only the frame
        QRectF cellRect(int column, int row) const;
        QRectF rubyRect(int column, int row, int rows) const;
        QRectF centreRect() const;
        QRectF frame() const;
        // The cell under a point: {column, row}, or {-1, -1} outside the columns.
        QPoint cellAt(QPointF point) const;
    };
    // The 柱 stands between the halves of a standard sheet, left of the columns on the others.
    static Grid gridFor(const QRectF& area, const ManuscriptFormat& format = {});

    // One thing drawn on a sheet, where its ink goes.
    struct Mark
    {
        enum Kind { Character, Ruby, Dot, Missing };
        enum Form { Upright, Turned, Across };
        Kind kind = Character;
        Form form = Upright;
        QRectF box;          // its em boxes (Character, Ruby, Missing), a dot's square, a line's strip
        QString text;        // what it draws
        qreal size = 0;      // the em, in pixels (a Dot: the cell's side)
        MarkStyle style = MarkStyle::None; // a Dot: which 傍点 or 傍線
        bool left = false;                 // a Dot: on the left of its cell (左に)
        int column = 0;
        int row = 0;
        qsizetype start = -1; // Character, Missing: its first unit in the sheet's text
    };
    // Everything the sheet draws but the grid and the centre strip, in reading order.
    QList<Mark> marks(const Grid& grid, const Sheet& sheet);

    // Of a ruby's own size, the smallest it is set at.
    static constexpr qreal RubyFloor = 0.6;

    QColor lineColor = QColor(190, 80, 60);
    QColor inkColor = Qt::black;

private:
    void prepareFonts(qreal cell);
    void paintGrid(QPainter& painter, const Grid& grid);
    void paintCentre(QPainter& painter, const Grid& grid, const Sheet& sheet);
    void paintMark(QPainter& painter, const Mark& mark);
    void paintTextLayer(QPainter& painter, const Grid& grid, const QList<Mark>& marks);
    void addCellMarks(QList<Mark>& out, const Grid& grid, const ManuscriptCell& cell,
                      QStringView text);
    void addRubyMarks(QList<Mark>& out, const Grid& grid, const ManuscriptPage& page,
                      QStringView text);

    qreal m_fontCell = 0;
    std::unique_ptr<VerticalText> m_body;
    std::unique_ptr<VerticalText> m_ruby;
    std::unique_ptr<VerticalText> m_caption;
};
