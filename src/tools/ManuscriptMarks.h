#pragma once

#include "text/ManuscriptLayout.h"

#include <QRectF>

class QPainter;

bool isLineMark(MarkStyle style);

// Draws one 傍点 or 傍線 of a cell, in the painter's brush colour: a dot centred in where (its
// square), a line down the middle of where; unit is the cell's side. Drawn as shapes rather
// than glyphs, so every kind looks the same whatever fonts are installed.
void paintMarkShape(QPainter& painter, MarkStyle style, const QRectF& where, qreal unit);
