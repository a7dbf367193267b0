#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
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
// empty box is drawn where an installed font has the character.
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

private:
    struct Shaper;
    Shaper& shaperFor(const QRawFont& font) const;
    void shapeInto(QList<QGlyphRun>& runs, const QRawFont& font, QStringView text,
                   QPointF& pen) const;

    QFont m_font;
    qreal m_pixelSize;
    QRawFont m_primary;
    mutable QHash<char32_t, QRawFont> m_fallbacks;
    mutable QHash<QString, std::shared_ptr<Shaper>> m_shapers;
};
