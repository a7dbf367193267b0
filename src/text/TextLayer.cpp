/*
 * Lays text without visible ink down a column, using a font made at run time whose glyphs have no
 * outlines. drawDown asks font for a size; the first request builds the font file in memory,
 * writes it to a temporary file and registers it with Qt, and later ones reuse the family. Glyph
 * numbers equal UTF-16 code units, so no character lookup is needed. When registration fails, font
 * returns an invalid QRawFont and drawDown draws nothing.
 */
#include "text/TextLayer.h"

#include <QDir>
#include <QFontDatabase>
#include <QGlyphRun>
#include <algorithm>
#include <QPainter>
#include <QTemporaryFile>
#include <QtEndian>
#include <memory>

namespace {

constexpr quint16 Glyphs = 0xFFFE; // glyph n for character n, up to U+FFFD
constexpr quint16 Em = 1000;

struct Table
{
    const char* tag;
    QByteArray data;
};

class Writer
{
public:
    QByteArray bytes;
    Writer& u16(quint16 v)
    {
        char b[2];
        qToBigEndian(v, b);
        bytes.append(b, 2);
        return *this;
    }
    Writer& u32(quint32 v)
    {
        char b[4];
        qToBigEndian(v, b);
        bytes.append(b, 4);
        return *this;
    }
    Writer& zeros(int n)
    {
        bytes.append(n, '\0');
        return *this;
    }
};

QByteArray nameTable(const QString& family)
{
    const QList<QPair<quint16, QString>> names{
        {1, family}, {2, QStringLiteral("Regular")}, {4, family}, {6, QString(family).remove(u' ')}};
    QByteArray strings;
    Writer w;
    // Strings start after the 6-byte header and four 12-byte records, at 54; a record's own offset
    // counts from there, so it is taken before its string is appended.
    w.u16(0).u16(quint16(names.size())).u16(quint16(6 + 12 * names.size()));
    for (const auto& [id, text] : names) {
        QByteArray utf16;
        for (const QChar c : text) {
            utf16.append(char(c.unicode() >> 8));
            utf16.append(char(c.unicode() & 0xFF));
        }
        w.u16(3).u16(1).u16(0x409).u16(id).u16(quint16(utf16.size())).u16(quint16(strings.size()));
        strings += utf16;
    }
    return w.bytes + strings;
}

// A TrueType font with an empty glyph for every BMP character from U+0020.
QByteArray buildFont(const QString& family)
{
    QList<Table> tables;
    Writer cmap;
    cmap.u16(0).u16(1).u16(3).u16(1).u32(12);
    // Format 4: U+0020..U+FFFD map to the glyph of the same number; the closing segment.
    cmap.u16(4).u16(32).u16(0).u16(4).u16(4).u16(1).u16(0);
    // Delta 0 keeps character and glyph number equal; the closing segment's delta 1 wraps 0xFFFF
    // to glyph 0.
    cmap.u16(0xFFFD).u16(0xFFFF).u16(0).u16(0x0020).u16(0xFFFF).u16(0).u16(1).u16(0).u16(0);
    tables.append({"cmap", cmap.bytes});
    tables.append({"glyf", QByteArray(4, '\0')});
    Writer head;
    head.u32(0x00010000).u32(0x00010000).u32(0).u32(0x5F0F3CF5).u16(0x000B).u16(Em);
    head.zeros(16).u16(0).u16(quint16(-120)).u16(Em).u16(880).u16(0).u16(8).u16(2).u16(0).u16(0);
    tables.append({"head", head.bytes});
    Writer hhea;
    hhea.u32(0x00010000).u16(880).u16(quint16(-120)).u16(0).u16(Em).u16(0).u16(0).u16(Em);
    hhea.u16(1).u16(0).u16(0).zeros(8).u16(0).u16(1);
    tables.append({"hhea", hhea.bytes});
    Writer hmtx;
    // hhea announces one full metric, so the advance Em holds for every glyph and the rest are
    // bare 2-byte side bearings.
    hmtx.u16(Em).u16(0).zeros(2 * (Glyphs - 1));
    tables.append({"hmtx", hmtx.bytes});
    // A glyph's length is the next offset minus its own, hence one extra entry; all zeros make
    // every glyph empty.
    tables.append({"loca", QByteArray(2 * (Glyphs + 1), '\0')});
    Writer maxp;
    maxp.u32(0x00010000).u16(Glyphs).u16(0).u16(0).u16(0).u16(0).u16(2).zeros(16);
    tables.append({"maxp", maxp.bytes});
    tables.append({"name", nameTable(family)});
    Writer post;
    post.u32(0x00030000).u32(0).u16(quint16(-100)).u16(50).zeros(20);
    tables.append({"post", post.bytes});

    Writer font;
    // Search fields for nine tables: 8 * 16 = 128, log2 of 8 is 3, and 9 * 16 - 128 = 16. The 128
    // and 3 hold for 8 to 15 tables.
    font.u32(0x00010000).u16(quint16(tables.size())).u16(128).u16(3).u16(quint16(tables.size() * 16 - 128));
    quint32 offset = 12 + 16 * quint32(tables.size());
    QByteArray body;
    for (const Table& t : tables) {
        quint32 sum = 0;
        QByteArray padded = t.data;
        // The checksum reads whole 4-byte words and the next table must start on one; the
        // directory still records the unpadded length.
        padded.append((4 - padded.size() % 4) % 4, '\0');
        for (qsizetype i = 0; i < padded.size(); i += 4)
            sum += qFromBigEndian<quint32>(padded.constData() + i);
        font.bytes.append(t.tag, 4);
        font.u32(sum).u32(offset + quint32(body.size())).u32(quint32(t.data.size()));
        body += padded;
    }
    return font.bytes + body;
}

// Registered once per process from a file: the PDF writer embeds only fonts that have one.
QString layerFamily()
{
    // A failure is kept too: the empty name stays for the whole process. The static file object
    // keeps the temporary file from being removed while the font is registered.
    static const QString family = [] {
        const QString name = QStringLiteral("Korvan Text Layer");
        static std::unique_ptr<QTemporaryFile> file;
        file = std::make_unique<QTemporaryFile>(QDir::tempPath() +
                                                QStringLiteral("/korvan-text-XXXXXX.ttf"));
        if (!file->open() || file->write(buildFont(name)) < 0 || !file->flush())
            return QString();
        const int id = QFontDatabase::addApplicationFont(file->fileName());
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.contains(name) ? name : QString();
    }();
    return family;
}

} // namespace

QRawFont TextLayer::font(qreal pixelSize)
{
    const QString family = layerFamily();
    if (family.isEmpty())
        return QRawFont();
    // A sheet asks for one size again and again.
    // Never destroyed: a font may not outlive the application object.
    static QRawFont* last = new QRawFont;
    if (last->isValid() && qFuzzyCompare(last->pixelSize(), pixelSize))
        return *last;
    QFont f(family);
    // QFont takes whole pixels: 10.4 asks for 10 here, and the exact size is set on the raw font
    // below.
    f.setPixelSize(std::max(1, qRound(pixelSize)));
    f.setStyleStrategy(QFont::NoFontMerging);
    QRawFont raw = QRawFont::fromFont(f);
    // Qt may substitute another family, in which code units would not be glyph numbers.
    if (raw.familyName() != family)
        return QRawFont();
    raw.setPixelSize(pixelSize);
    *last = raw;
    return raw;
}

void TextLayer::drawDown(QPainter& painter, QStringView text, QPointF top, qreal advance, qreal em)
{
    const QRawFont raw = font(em);
    if (!raw.isValid())
        return;
    QList<quint32> glyphs;
    QList<QPointF> points;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Positions come from i, so a skipped unit still uses up its advance; a surrogate pair
        // leaves two steps empty.
        if (c < 0x20 || QChar::isSurrogate(c) || c > 0xFFFD)
            continue;
        glyphs.append(c);
        // Laid along the column: x runs down the page, the baseline on the centre line.
        points.append(QPointF(i * advance, em * 0.38));
    }
    if (glyphs.isEmpty())
        return;
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(points);
    painter.save();
    painter.translate(top);
    // Turned clockwise about top, local y points left. With ascent 0.88 and descent 0.12 em, the
    // baseline at 0.38 centres the em box on the line through top, from -0.5 to 0.5 em.
    painter.rotate(90);
    painter.drawGlyphRun(QPointF(0, 0), run);
    painter.restore();
}
