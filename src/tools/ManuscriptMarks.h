#pragma once

#include "text/ManuscriptLayout.h"

#include <QRectF>

class QPainter;

// Draws the 傍点 and 傍線 of one cell (box): those on the right in the middle of the ruby strip
// beside it (strip wide), those on the left just outside the cell's left edge, in the
// painter's pen and brush colour.
void paintCellMarks(QPainter& painter, const QRectF& box, qreal strip, const ManuscriptCell& cell);
