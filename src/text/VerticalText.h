#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QPainterPath>
#include <QRawFont>
#include <QString>
#include <memory>

class QPainter;
struct hb_font_t;

// Sets text in vertical lines: upright characters shaped with HarfBuzz on the font's own tables
// with the vertical features (vert, vrt2), so brackets, stops, the long vowel mark and small
// kana take the font's vertical forms; others turned 90° clockwise.
//
// A character the font lacks comes from the font the system would fall back to for it, so no
// empty box is drawn where an installed font has the character. A combining mark or variation
// selector stays in the font of the character it follows.
class VerticalText
{
public:
    // font's family and style; its size is the em in pixels of the device drawn on.
    explicit VerticalText(const QFont& font, qreal pixelSize);
    ~VerticalText();
    VerticalText(const VerticalText&) = delete;
    VerticalText& operator=(const VerticalText&) = delete;

    // Mincho: Noto Serif CJK JP, else the Mincho fonts Debian ships.
    static QFont minchoFont();

    qreal pixelSize() const { return m_pixelSize; }
    // The font at the pixel size, for text set horizontally (digits side by side).
    const QFont& font() const { return m_font; }
    const QRawFont& primaryFont() const { return m_primary; }

    // The glyphs of text set upright from top to bottom, the top of its first em box at
    // topCentre, centred on that vertical line. Runs are split where the font changes.
    QList<QGlyphRun> upright(QStringView text, QPointF topCentre) const;
    // How far down upright text reaches, in pixels.
    qreal uprightExtent(QStringView text) const;

    void drawUpright(QPainter& painter, QStringView text, QPointF topCentre) const;
    // text laid out as a horizontal line, turned clockwise; its start at topCentre, its line
    // centred on the vertical through topCentre.
    void drawTurned(QPainter& painter, QStringView text, QPointF topCentre) const;
    qreal turnedExtent(QStringView text) const;

    // The font that draws ch: the primary one when it has ch, else the fallback that has it.
    QRawFont fontFor(char32_t ch) const;
    // Whether an installed font has ch.
    bool hasGlyph(char32_t ch) const;
    // Whether ch is set on its side: turned by its orientation, or Tr (UAX #50) in a font with
    // no vertical form for it.
    bool turns(char32_t ch) const;
    // Whether the font draws ch differently in vertical lines (its vert/vrt2 substitution).
    bool hasVerticalForm(char32_t ch) const;

    // Into a PDF (and so into a print spool) glyphs are drawn as outlines: the writer would map
    // a vertical form back to a presentation form or a radical, so the document's characters
    // go into a text layer of their own instead (TextLayer).
    static bool drawsOutlines(const QPainter& painter);

private:
    struct Shaper;
    Shaper& shaperFor(const QRawFont& font) const;
    void shapeInto(QList<QGlyphRun>& runs, const QRawFont& font, QStringView text,
                   QPointF& pen) const;
    void drawRuns(QPainter& painter, const QList<QGlyphRun>& runs) const;

    QFont m_font;
    qreal m_pixelSize;
    QRawFont m_primary;
    mutable QHash<char32_t, QRawFont> m_fallbacks;
    mutable QHash<char32_t, bool> m_verticalForms;
    mutable QHash<QPair<QString, quint32>, QPainterPath> m_outlines; // by font and glyph
    mutable QHash<QString, std::shared_ptr<Shaper>> m_shapers;
};
