#include "text/VerticalOrientation.h"
#include "text/VerticalText.h"

#include "NeededTool.h"

#include <QGuiApplication>
#include <QTest>
#include <hb.h>

namespace {

const QString Mincho = QStringLiteral("Noto Serif CJK JP");

// The font's own substitution for ch under one feature, found by shaping it horizontally in
// a face HarfBuzz opens from the font file: a path apart from the one under test.
quint32 substituted(const QRawFont& font, QStringView ch, const char* feature)
{
    struct Tables
    {
        static hb_blob_t* reference(hb_face_t*, hb_tag_t tag, void* data)
        {
            const char name[5] = {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag), 0};
            const QByteArray table = static_cast<const QRawFont*>(data)->fontTable(name);
            if (table.isEmpty())
                return nullptr;
            return hb_blob_create(table.constData(), unsigned(table.size()),
                                  HB_MEMORY_MODE_DUPLICATE, nullptr, nullptr);
        }
    };
    hb_face_t* face = hb_face_create_for_tables(&Tables::reference,
                                                const_cast<QRawFont*>(&font), nullptr);
    hb_font_t* hbFont = hb_font_create(face);
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(ch.utf16()), int(ch.size()), 0,
                        int(ch.size()));
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, HB_SCRIPT_HIRAGANA);
    hb_buffer_set_language(buffer, hb_language_from_string("ja", -1));
    hb_feature_t features[1];
    unsigned featureCount = 0;
    if (feature)
        features[featureCount++] = {hb_tag_from_string(feature, -1), 1, 0, unsigned(-1)};
    hb_shape(hbFont, buffer, features, featureCount);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const quint32 glyph = count == 1 ? info[0].codepoint : 0;
    hb_buffer_destroy(buffer);
    hb_font_destroy(hbFont);
    hb_face_destroy(face);
    return glyph;
}

} // namespace

class TestVerticalText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        const VerticalText text(VerticalText::minchoFont(), 40);
        if (text.primaryFont().familyName() != Mincho)
            SKIP_WITHOUT("Noto Serif CJK JP is not installed (fonts-noto-cjk)");
    }

    void verticalForms_data()
    {
        QTest::addColumn<QString>("ch");
        for (const char* ch : {"「", "」", "。", "、", "ー", "…", "ぁ"})
            QTest::newRow(ch) << QString::fromUtf8(ch);
    }

    // The glyph drawn is the font's vertical variant, not the horizontal glyph of the same
    // character.
    void verticalForms()
    {
        QFETCH(QString, ch);
        const VerticalText text(VerticalText::minchoFont(), 40);
        const QList<QGlyphRun> runs = text.upright(ch, QPointF(100, 0));
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs[0].rawFont().familyName(), Mincho);
        QCOMPARE(runs[0].glyphIndexes().size(), 1);
        const quint32 drawn = runs[0].glyphIndexes()[0];

        const quint32 horizontal = substituted(runs[0].rawFont(), ch, nullptr);
        const quint32 vertical = substituted(runs[0].rawFont(), ch, "vert");
        QVERIFY(horizontal != 0);
        QVERIFY2(vertical != horizontal, "the font has no vertical form for it");
        QCOMPARE(drawn, vertical);
    }

    // Glyphs go down the column one em apart, centred on the line through the start.
    void uprightGoesDown()
    {
        const VerticalText text(VerticalText::minchoFont(), 40);
        const QList<QGlyphRun> runs = text.upright(u"漢字仮名", QPointF(100, 10));
        QCOMPARE(runs.size(), 1);
        const QList<QPointF> points = runs[0].positions();
        QCOMPARE(points.size(), 4);
        for (int i = 1; i < points.size(); ++i) {
            QCOMPARE(points[i].y() - points[i - 1].y(), 40.0);
            QCOMPARE(points[i].x(), points[0].x());
        }
        // An ideograph's horizontal origin is half an em left of the centre line and its
        // baseline below the top of its box.
        QCOMPARE(points[0].x(), 80.0);
        QVERIFY(points[0].y() > 10 && points[0].y() < 50);
    }

    void fallbackFont_data()
    {
        QTest::addColumn<uint>("ch");
        QTest::newRow("braille") << uint(0x283F);
        QTest::newRow("mathematical bold A") << uint(0x1D400);
    }

    // A character the Mincho lacks comes from an installed font that has it.
    void fallbackFont()
    {
        QFETCH(uint, ch);
        const VerticalText text(VerticalText::minchoFont(), 40);
        QVERIFY(!text.primaryFont().supportsCharacter(ch));
        const char32_t c = ch;
        const QString s = QString::fromUcs4(&c, 1);
        const QList<QGlyphRun> runs = text.upright(QStringLiteral("あ") + s + QStringLiteral("い"), QPointF(0, 0));
        QCOMPARE(runs.size(), 3);
        QCOMPARE(runs[0].rawFont().familyName(), Mincho);
        QCOMPARE(runs[2].rawFont().familyName(), Mincho);
        const QRawFont other = runs[1].rawFont();
        QVERIFY2(other.familyName() != Mincho, qPrintable(other.familyName()));
        QVERIFY(other.supportsCharacter(ch));
        QCOMPARE(runs[1].glyphIndexes(), other.glyphIndexesForString(s));
        QVERIFY(runs[1].glyphIndexes().value(0) != 0);
        // The next character continues below the fallback one.
        QVERIFY(runs[2].positions()[0].y() > runs[1].positions()[0].y());
    }

    // A combining mark or variation selector is shaped with the character before it, in that
    // character's font, whichever font has the mark itself.
    void marksStayWithTheirBase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("voiced mark") << QStringLiteral("が");
        QTest::newRow("text presentation") << QStringLiteral("⠿︎");
        QTest::newRow("ideographic variation") << QStringLiteral("葛󠄀");
    }

    void marksStayWithTheirBase()
    {
        QFETCH(QString, text);
        const VerticalText vertical(VerticalText::minchoFont(), 40);
        const QList<QGlyphRun> runs = vertical.upright(text, QPointF(0, 0));
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs[0].rawFont().familyName(), vertical.fontFor(text[0].unicode()).familyName());
    }

    // A Tr character is turned exactly where the column would otherwise show its horizontal
    // glyph: where vertical shaping leaves the font's nominal glyph.
    void trTurnsWithoutVerticalForm()
    {
        const VerticalText text(VerticalText::minchoFont(), 40);
        const QRawFont font = text.primaryFont();
        int with = 0;
        int without = 0;
        for (char32_t c = 0x2000; c < 0xFFFE; ++c) {
            if (verticalOrientation(c) != VerticalOrientation::TransformedTurned ||
                !font.supportsCharacter(c))
                continue;
            const QString s = QString::fromUcs4(&c, 1);
            const QList<QGlyphRun> runs = text.upright(s, QPointF(0, 0));
            const bool vertical = runs.size() == 1 &&
                                  runs[0].glyphIndexes() != font.glyphIndexesForString(s);
            QVERIFY2(text.turns(c) == !vertical, qPrintable(s));
            ++(vertical ? with : without);
        }
        QVERIFY(with > 0);
        QVERIFY2(without > 0, "the font has a vertical form for every Tr character");
    }

    void orientation_data()
    {
        QTest::addColumn<uint>("ch");
        QTest::addColumn<bool>("upright");
        QTest::newRow("kanji") << uint(U'漢') << true;
        QTest::newRow("hiragana") << uint(U'あ') << true;
        QTest::newRow("small katakana") << uint(U'ッ') << true;
        QTest::newRow("long vowel mark") << uint(U'ー') << true;
        QTest::newRow("full stop") << uint(U'。') << true;
        QTest::newRow("corner bracket") << uint(U'」') << true;
        QTest::newRow("full-width A") << uint(U'Ａ') << true;
        QTest::newRow("full-width paren") << uint(U'（') << true;
        QTest::newRow("extension B") << uint(0x20BB7) << true;
        QTest::newRow("Latin") << uint(U'A') << false;
        QTest::newRow("digit") << uint(U'7') << false;
        QTest::newRow("half-width katakana") << uint(U'ｱ') << false;
        QTest::newRow("Greek") << uint(U'α') << false;
        QTest::newRow("half-width full stop") << uint(U'｡') << false;
        // Unicode's Vertical_Orientation, not a table of our own.
        QTest::newRow("therefore (U)") << uint(U'∴') << true;
        QTest::newRow("because (U)") << uint(U'∵') << true;
        QTest::newRow("infinity (U)") << uint(U'∞') << true;
        QTest::newRow("arc (U)") << uint(U'⌒') << true;
        QTest::newRow("full-width less-than (R)") << uint(U'＜') << false;
        QTest::newRow("full-width greater-than (R)") << uint(U'＞') << false;
        QTest::newRow("full-width semicolon (Tr)") << uint(U'；') << true;
        QTest::newRow("exclamation mark (R)") << uint(U'!') << false;
        // The documented exceptions: vertical forms where the property turns them.
        QTest::newRow("horizontal bar") << uint(U'―') << true;
        QTest::newRow("em dash") << uint(U'—') << true;
        QTest::newRow("ellipsis") << uint(U'…') << true;
        QTest::newRow("two-dot leader") << uint(U'‥') << true;
    }

    void orientation()
    {
        QFETCH(uint, ch);
        QFETCH(bool, upright);
        QCOMPARE(standsUpright(ch), upright);
    }
};

QTEST_MAIN(TestVerticalText)
#include "tst_vertical_text.moc"
