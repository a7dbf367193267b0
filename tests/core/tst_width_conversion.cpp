/*
 * Checks toFullWidth and toHalfWidth against each other and against tables of expected text. The
 * tables fix single cases in each direction, including the Aozora notation that has to stay as it
 * is. Two further tests need no expected text: they convert to full width and back, over whole
 * character ranges and over seeded random strings, and ask for the starting text again.
 */
#include "core/WidthConversion.h"
#include "platform/Cp932.h"

#include <QRandomGenerator>
#include <QTest>

class TestWidthConversion : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void toFull_data();
    void toFull();
    void toHalf_data();
    void toHalf();
    void everyHalfWidthFormComesBack();
    void randomTextRoundTrips();
};

void TestWidthConversion::toFull_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("letters digits symbols space")
        << u"Az09 !~\\"_qs << u"Ａｚ０９\u3000！～＼"_qs;
    QTest::newRow("controls and breaks stay") << u"a\tb\r\nc"_qs << u"ａ\tｂ\r\nｃ"_qs;
    QTest::newRow("kana") << u"ｱｲｳｴｵｦﾝｧｯｰ"_qs << u"アイウエオヲンァッー"_qs;
    QTest::newRow("kana punctuation") << u"｡｢｣､･"_qs << u"。「」、・"_qs;
    QTest::newRow("voiced marks join") << u"ｶﾞｷﾞｻﾞﾀﾞﾁﾞﾂﾞﾃﾞﾄﾞﾊﾞﾎﾞｳﾞ"_qs
                                       << u"ガギザダヂヅデドバボヴ"_qs;
    QTest::newRow("semi-voiced marks join") << u"ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ"_qs << u"パピプペポ"_qs;
    // A mark joins just the kana right before it, and just where a joined kana exists. After ｶﾟ,
    // which has none, the following ﾞ stands alone too instead of reaching back to ｶ.
    QTest::newRow("marks that join nothing stand alone")
        << u"ｱﾞﾟｯﾞﾜﾞｶﾟﾞ"_qs << u"ア゛゜ッ゛ワ゛カ゜゛"_qs;
    QTest::newRow("full width and the rest stay") << u"あ漢ガＡ①"_qs << u"あ漢ガＡ①"_qs;
    QTest::newRow("empty") << QString() << QString();
    // The text a ruby reading belongs to is converted, while the reading in 《》 and the note in ［＃］
    // are not: the 1 in 1つ changes, the 2 inside the note stays.
    QTest::newRow("notation stays: ruby, notes")
        << u"｜ABC《ｴｰﾋﾞｰｼｰ》と東京《ﾄｳｷｮｳ》で1つ［＃ここから2字下げ］"_qs
        << u"｜ＡＢＣ《ｴｰﾋﾞｰｼｰ》と東京《ﾄｳｷｮｳ》で１つ［＃ここから2字下げ］"_qs;
}

void TestWidthConversion::toFull()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(toFullWidth(text), expected);
}

void TestWidthConversion::toHalf_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("letters digits symbols space")
        << u"Ａｚ０９\u3000！～＼"_qs << u"Az09 !~\\"_qs;
    QTest::newRow("kana") << u"アイウエオヲンァッー"_qs << u"ｱｲｳｴｵｦﾝｧｯｰ"_qs;
    QTest::newRow("kana punctuation and marks") << u"。「」、・゛゜"_qs << u"｡｢｣､･ﾞﾟ"_qs;
    QTest::newRow("voiced split") << u"ガヂヅドバボヴ"_qs << u"ｶﾞﾁﾞﾂﾞﾄﾞﾊﾞﾎﾞｳﾞ"_qs;
    QTest::newRow("semi-voiced split") << u"パピプペポ"_qs << u"ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ"_qs;
    QTest::newRow("kana without a half-width form stay") << u"ヮヰヱヵヶ"_qs << u"ヮヰヱヵヶ"_qs;
    QTest::newRow("hiragana, kanji and other symbols stay") << u"あ漢①￥"_qs << u"あ漢①￥"_qs;
    QTest::newRow("notation stays: ruby, notes, a page break")
        << u"｜ＡＢＣ《エービーシー》と東京《トウキョウ》でも１つ［＃「東京」に傍点］\r\n［＃改ページ］\r\nカナ"_qs
        << u"｜ABC《エービーシー》と東京《トウキョウ》でも1つ［＃「東京」に傍点］\r\n［＃改ページ］\r\nｶﾅ"_qs;
    // Without the rest of the notation these signs are converted like other symbols, giving | and
    // [#.
    QTest::newRow("a lone ｜ and an unclosed ［＃ are text")
        << u"｜だけ、［＃閉じない"_qs << u"|だけ､[#閉じない"_qs;
    // The pair ｜《 itself stays, so the text can still be read back as an escaped bracket, but カナ
    // after it is no reading and is converted.
    QTest::newRow("｜《 escapes a 《: what follows is text") << u"｜《カナ》"_qs << u"｜《ｶﾅ》"_qs;
}

void TestWidthConversion::toHalf()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(toHalfWidth(text), expected);
}

// Each half-width character and each kana with a mark goes to full width, stays encodable,
// and comes back as it was.
void TestWidthConversion::everyHalfWidthFormComesBack()
{
    QStringList halves;
    // The printable ASCII characters, from the space to the tilde.
    for (char16_t c = 0x20; c <= 0x7E; ++c)
        halves << QString(QChar(c));
    // The 63 half-width kana and kana signs, each alone and followed by either mark. ｶ with ﾞ
    // becomes the single ガ, ｱ with ﾞ becomes two characters; both must come back as two.
    for (char16_t c = 0xFF61; c <= 0xFF9F; ++c) {
        halves << QString(QChar(c));
        halves << (QString(QChar(c)) + QChar(0xFF9E));
        halves << (QString(QChar(c)) + QChar(0xFF9F));
    }
    for (const QString& half : halves) {
        const QString full = toFullWidth(half);
        QVERIFY2(full != half, qPrintable(half));
        // U+3000, the full-width space, is the lowest code expected, so an ASCII character left
        // unconverted is caught here.
        for (QChar c : full)
            QVERIFY2(c.unicode() >= 0x3000, qPrintable(half));
        // A badIndex of -1 means that no character failed to encode, so converted text can still
        // be saved as CP932.
        QCOMPARE(Cp932::encode(full).badIndex, qsizetype(-1));
        QCOMPARE(toHalfWidth(full), half);
    }
}

// Mixed random text: both ways round are the identity on the forms they produce.
void TestWidthConversion::randomTextRoundTrips()
{
    QRandomGenerator random(11);
    // Characters that neither direction changes, line breaks among them. They also part a kana
    // from a mark that would otherwise join it.
    const QString others = u"あ漢\r\n①ヮ"_qs;
    for (int round = 0; round < 5000; ++round) {
        QString text;
        const int length = int(random.bounded(20));
        for (int i = 0; i < length; ++i) {
            switch (random.bounded(3)) {
            case 0:
                // The upper bound is exclusive, so 0x7F itself is not drawn; the same holds for
                // 0xFFA0 below.
                text += QChar(char16_t(random.bounded(0x20, 0x7F)));
                break;
            case 1:
                text += QChar(char16_t(random.bounded(0xFF61, 0xFFA0)));
                break;
            default:
                text += others[random.bounded(int(others.size()))];
            }
        }
        const QString full = toFullWidth(text);
        QCOMPARE(toHalfWidth(full), text);
        // Converting again must change nothing, in either direction.
        QCOMPARE(toFullWidth(full), full);
        QCOMPARE(toHalfWidth(toHalfWidth(full)), text);
    }
}

QTEST_GUILESS_MAIN(TestWidthConversion)
#include "tst_width_conversion.moc"
