#pragma once

#include "text/ManuscriptLayout.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <memory>

class QPainter;
class VerticalText;

// Draws one manuscript sheet: the 20 x 20 grid right to left, the centre strip (柱) with the
// file's name and "N / M", the characters, rubies beside their bases and dots beside marked
// cells. The same drawing goes to the screen, to PDF and to paper.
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
    };
    // The 柱 stands between the halves of a standard sheet, left of the columns on the others.
    static Grid gridFor(const QRectF& area, const ManuscriptFormat& format = {});

    QColor lineColor = QColor(190, 80, 60);
    QColor inkColor = Qt::black;

private:
    void prepareFonts(qreal cell);
    void paintGrid(QPainter& painter, const Grid& grid);
    void paintCentre(QPainter& painter, const Grid& grid, const Sheet& sheet);
    void paintCell(QPainter& painter, const Grid& grid, const ManuscriptCell& cell,
                   QStringView text);
    void paintRuby(QPainter& painter, const Grid& grid, const ManuscriptRuby& ruby);

    qreal m_fontCell = 0;
    std::unique_ptr<VerticalText> m_body;
    std::unique_ptr<VerticalText> m_ruby;
    std::unique_ptr<VerticalText> m_caption;
};
