#pragma once

#include <QPointF>
#include <QRawFont>
#include <QStringView>

class QPainter;

// The characters of a drawing as text only, for a PDF whose glyphs are drawn as outlines: a
// reader's search, copy and pdftotext find the document's characters where they stand.
//
// Qt's PDF writer maps each glyph back to the first character the font's cmap gives it, so a
// vertical form reads as a presentation form (︒) and a kanji as a Kangxi radical (⽉). The
// layer is set in a font of our own whose glyph n is character n and draws nothing, so the
// map it writes is exact. Characters outside the BMP are left out: the writer's map holds the
// BMP only.
class TextLayer
{
public:
    // text set downwards from top (its first em box's top, on the column's centre line), each
    // character `advance` below the one before. Nothing when the font cannot be made.
    static void drawDown(QPainter& painter, QStringView text, QPointF top, qreal advance,
                         qreal em);
    // The layer's font at that size; invalid when it cannot be made.
    static QRawFont font(qreal pixelSize);
};
