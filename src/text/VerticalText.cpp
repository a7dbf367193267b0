/*
 * Text reaches the painter by two paths. Upright text is cut into stretches that share a font,
 * each shaped top to bottom by HarfBuzz into glyph runs with absolute positions, while one pen
 * point passes from stretch to stretch so the column continues. Turned text is laid out
 * horizontally by Qt under a rotated painter. Font choice, shapers, outlines and the vertical form
 * test are cached per object, filled by const methods, so even a const call can change shared
 * state. Both paths fill outlines instead of drawing glyphs when the target is a PDF.
 */
#include "text/VerticalText.h"

#include "text/VerticalOrientation.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <hb-ot.h>
#include <hb.h>

namespace {

// HarfBuzz reads the tables from the font Qt has open: no second copy of a 20 MB collection,
// and the face a collection's index names is the one shaped.
hb_blob_t* referenceTable(hb_face_t*, hb_tag_t tag, void* userData)
{
    const auto* font = static_cast<const QRawFont*>(userData);
    // HarfBuzz packs a table's name into four bytes, highest first: 0x47535542 becomes "GSUB". The
    // fifth byte ends the C string that fontTable expects.
    const char name[5] = {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag), 0};
    auto* table = new QByteArray(font->fontTable(name));
    if (table->isEmpty()) {
        delete table;
        return nullptr;
    }
    // The blob points into the byte array without copying it, so the array lives on the heap until
    // HarfBuzz drops the blob and calls the lambda.
    return hb_blob_create(table->constData(), static_cast<unsigned>(table->size()),
                          HB_MEMORY_MODE_READONLY, table,
                          [](void* data) { delete static_cast<QByteArray*>(data); });
}

bool joinsBase(char32_t c)
{
    // U+200D is a format character, not a mark, so the category test below would miss it.
    if ((c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF) || c == 0x200D)
        return true;
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

QString fontKey(const QRawFont& font)
{
    // Size is left out because every shaper, and so every cached outline, has the object's one
    // pixel size. The line breaks keep family and style from running together into the same key.
    return font.familyName() + u'\n' + font.styleName() + u'\n' + QString::number(font.weight());
}

} // namespace

// Ties a HarfBuzz face to the Qt font whose tables it reads. The face keeps the address of the
// font member, which is why copying is deleted.
struct VerticalText::Shaper
{
    Shaper(const QRawFont& raw, qreal pixelSize) : font(raw)
    {
        font.setPixelSize(pixelSize);
        face = hb_face_create_for_tables(referenceTable, &font, nullptr);
        upem = hb_face_get_upem(face);
        hbFont = hb_font_create(face);
        // Scaling to the em makes HarfBuzz answer in font units, and scale turns those into
        // pixels: with 1000 units at 20 pixels it is 0.02, so an advance of 1000 is 20 pixels.
        hb_font_set_scale(hbFont, int(upem), int(upem));
        scale = pixelSize / qreal(upem ? upem : 1000);
    }
    ~Shaper()
    {
        hb_font_destroy(hbFont);
        hb_face_destroy(face);
    }
    Shaper(const Shaper&) = delete;
    Shaper& operator=(const Shaper&) = delete;

    QRawFont font; // the face's tables come from here: it stays where it is
    hb_face_t* face = nullptr;
    hb_font_t* hbFont = nullptr;
    unsigned upem = 1000;
    qreal scale = 1;
};

VerticalText::VerticalText(const QFont& font, qreal pixelSize)
    : m_font(font), m_pixelSize(pixelSize)
{
    // QFont takes whole pixels, at least 1, while shapers keep the exact size: 10.4 gives 10 here
    // and 10.4 there. The primary font is taken after this, so it has the rounded size.
    m_font.setPixelSize(std::max(1, qRound(pixelSize)));
    m_primary = QRawFont::fromFont(m_font);
}

VerticalText::~VerticalText() = default;

QFont VerticalText::minchoFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Noto Serif CJK JP"), QStringLiteral("IPAMincho"),
                      QStringLiteral("IPAexMincho")});
    font.setStyleHint(QFont::Serif);
    return font;
}

QRawFont VerticalText::fontFor(char32_t ch) const
{
    if (m_primary.isValid() && m_primary.supportsCharacter(ch))
        return m_primary;
    const auto cached = m_fallbacks.constFind(ch);
    if (cached != m_fallbacks.cend())
        return *cached;
    // Qt's own fallback (fontconfig's order for the font) picks the font that has it.
    QRawFont found = m_primary;
    // Laying out the single character makes Qt choose a font for it; glyph runs exist only once a
    // line has been created.
    QTextLayout layout(QString::fromUcs4(&ch, 1), m_font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns()) {
        if (run.rawFont().supportsCharacter(ch)) {
            found = run.rawFont();
            break;
        }
    }
    // A miss is cached too, as the primary font, so callers must still ask whether the result
    // supports the character.
    m_fallbacks.insert(ch, found);
    return found;
}

VerticalText::Shaper& VerticalText::shaperFor(const QRawFont& font) const
{
    const QString key = fontKey(font);
    auto it = m_shapers.find(key);
    if (it == m_shapers.end())
        it = m_shapers.insert(key, std::make_shared<Shaper>(font, m_pixelSize));
    // The shaper is held by pointer, so its address survives a rehash, as the face's pointer to
    // its font requires.
    return **it;
}

void VerticalText::shapeInto(QList<QGlyphRun>& runs, const QRawFont& font, QStringView text,
                             QPointF& pen) const
{
    Shaper& shaper = shaperFor(font);
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.utf16()),
                        int(text.size()), 0, int(text.size()));
    hb_buffer_set_direction(buffer, HB_DIRECTION_TTB);
    hb_buffer_set_language(buffer, hb_language_from_string("ja", -1));
    // Fills in only what is still unset, here the script; direction and language must be set
    // before it.
    hb_buffer_guess_segment_properties(buffer);
    // Punctuation alone is of no script, and CJK fonts keep its vertical forms under the
    // Japanese scripts: shape it as kana.
    const hb_script_t script = hb_buffer_get_script(buffer);
    if (script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN)
        hb_buffer_set_script(buffer, HB_SCRIPT_HIRAGANA);
    const hb_feature_t features[] = {{HB_TAG('v', 'e', 'r', 't'), 1, 0, unsigned(-1)},
                                     {HB_TAG('v', 'r', 't', '2'), 1, 0, unsigned(-1)}};
    hb_shape(shaper.hbFont, buffer, features, 2);

    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    QList<quint32> glyphs;
    QList<QPointF> points;
    glyphs.reserve(count);
    points.reserve(count);
    const qreal s = shaper.scale;
    for (unsigned i = 0; i < count; ++i) {
        glyphs.append(infos[i].codepoint);
        // Font units point up; the pen stands on the column's centre line at the em box's top.
        points.append(QPointF(pen.x() + positions[i].x_offset * s,
                              pen.y() - positions[i].y_offset * s));
        // Advances in a downward line are negative in y, so subtracting moves the pen down: -1000
        // at a scale of 0.02 adds 20 pixels.
        pen.rx() += positions[i].x_advance * s;
        pen.ry() -= positions[i].y_advance * s;
    }
    // The infos and positions belong to the buffer, so it goes only after the loop has copied
    // them.
    hb_buffer_destroy(buffer);
    if (glyphs.isEmpty())
        return;
    QGlyphRun run;
    // Glyphs are drawn with the shaper's font, whose size matches the positions, not with the font
    // passed in.
    run.setRawFont(shaper.font);
    run.setGlyphIndexes(glyphs);
    run.setPositions(points);
    runs.append(run);
}

QList<QGlyphRun> VerticalText::upright(QStringView text, QPointF topCentre) const
{
    QList<QGlyphRun> runs;
    QPointF pen = topCentre;
    qsizetype start = 0;
    QRawFont current;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype at = i;
        char32_t ch = text[i++].unicode();
        if (QChar::isHighSurrogate(ch) && i < text.size() && text[i].isLowSurrogate())
            ch = QChar::surrogateToUcs4(char16_t(ch), text[i++].unicode());
        // A mark stays in the current stretch without a font lookup; one that opens the text has
        // no base and picks its own font.
        if (at > 0 && joinsBase(ch))
            continue;
        const QRawFont font = fontFor(ch);
        if (at == 0) {
            current = font;
        } else if (fontKey(font) != fontKey(current)) {
            // If the font changes at index 3, units 0 to 2 are shaped now and the next stretch
            // starts at 3. The last stretch is shaped after the loop.
            shapeInto(runs, current, text.mid(start, at - start), pen);
            start = at;
            current = font;
        }
    }
    if (start < text.size())
        shapeInto(runs, current, text.mid(start), pen);
    return runs;
}

qreal VerticalText::uprightExtent(QStringView text) const
{
    qreal bottom = 0;
    for (const QGlyphRun& run : upright(text, QPointF(0, 0)))
        bottom = std::max(bottom, run.positions().isEmpty() ? 0.0 : run.positions().last().y());
    // The last glyph's origin lies a descent above the bottom of its em box.
    return text.isEmpty() ? 0 : bottom + m_primary.descent();
}

bool VerticalText::drawsOutlines(const QPainter& painter)
{
    return painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Pdf;
}

void VerticalText::drawRuns(QPainter& painter, const QList<QGlyphRun>& runs) const
{
    if (!drawsOutlines(painter)) {
        for (const QGlyphRun& run : runs)
            painter.drawGlyphRun(QPointF(0, 0), run);
        return;
    }
    QPainterPath path;
    for (const QGlyphRun& run : runs) {
        const QString font = fontKey(run.rawFont());
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> points = run.positions();
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            auto outline = m_outlines.find({font, glyphs[i]});
            // Outlines are cached at the glyph's own origin and moved into place at each use.
            if (outline == m_outlines.end())
                outline = m_outlines.insert({font, glyphs[i]}, run.rawFont().pathForGlyph(glyphs[i]));
            path.addPath(outline->translated(points[i]));
        }
    }
    painter.fillPath(path, painter.pen().color());
}

void VerticalText::drawUpright(QPainter& painter, QStringView text, QPointF topCentre) const
{
    drawRuns(painter, upright(text, topCentre));
}

void VerticalText::drawTurned(QPainter& painter, QStringView text, QPointF topCentre) const
{
    const QFontMetricsF metrics(m_font);
    painter.save();
    painter.translate(topCentre);
    painter.rotate(90);
    // After the turn, x runs down the page and y to the left. With ascent 18 and descent 2 the
    // baseline sits at 8, so the line spans -10 to 10 around the centre.
    const QPointF start(0, (metrics.ascent() - metrics.descent()) / 2);
    if (drawsOutlines(painter)) {
        QPainterPath path;
        path.addText(start, m_font, text.toString());
        painter.fillPath(path, painter.pen().color());
    } else {
        painter.setFont(m_font);
        painter.drawText(start, text.toString());
    }
    painter.restore();
}

bool VerticalText::hasGlyph(char32_t ch) const
{
    return fontFor(ch).supportsCharacter(ch);
}

bool VerticalText::hasVerticalForm(char32_t ch) const
{
    const auto known = m_verticalForms.constFind(ch);
    if (known != m_verticalForms.cend())
        return *known;
    const QRawFont font = fontFor(ch);
    const QString s = QString::fromUcs4(&ch, 1);
    QList<QGlyphRun> runs;
    QPointF pen;
    shapeInto(runs, font, s, pen);
    const QList<quint32> nominal = font.glyphIndexesForString(s);
    // Shaping applies the vertical features while the nominal lookup does not, so a differing
    // first glyph means the font substituted a form.
    const bool vertical = !runs.isEmpty() && !nominal.isEmpty() &&
                          runs[0].glyphIndexes().value(0) != nominal[0];
    m_verticalForms.insert(ch, vertical);
    return vertical;
}

bool VerticalText::turns(char32_t ch) const
{
    switch (verticalOrientation(ch)) {
    case VerticalOrientation::Turned:
        return true;
    case VerticalOrientation::TransformedTurned:
        // A character no font has is not turned. U+2014 stays upright in a font with a vertical
        // form for it and is turned in one without.
        return hasGlyph(ch) && !hasVerticalForm(ch);
    default:
        return false;
    }
}

qreal VerticalText::turnedExtent(QStringView text) const
{
    // Measured with the same font drawTurned uses; the horizontal width becomes the length down
    // the column.
    return QFontMetricsF(m_font).horizontalAdvance(text.toString());
}
