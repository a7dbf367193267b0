/*
 * Checks how bytes from a file are judged to be CP932 or some other encoding, and how the others
 * are turned into text. ForeignEncoding::None is the answer whenever no other encoding is claimed,
 * so it covers ASCII, empty input and broken bytes as well as real CP932. Fixed tables pin single
 * cases for detection and decoding, sample files add whole documents, and random input with fixed
 * seeds covers what nobody listed. The last test ties the quick look at a file's start to the
 * verdict on all its bytes.
 */
#include "document/EncodingDetection.h"
#include "platform/Cp932.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTest>

// Makes the enum a metatype, since table columns and QFETCH handle their values by type.
Q_DECLARE_METATYPE(ForeignEncoding)

class TestEncodingDetection : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A slot ending in _data is no test itself: Qt Test runs it first to fill the table, then runs
    // the slot of the same name once for each row.
    void detect_data();
    void detect();
    void decode_data();
    void decode();
    void names();
    void cp932TextIsNeverAskedAbout();
    void samplesAreJudgedAsTheirFolderSays_data();
    void samplesAreJudgedAsTheirFolderSays();
    void startRulesOutOnlyWhatTheWholeWould();
};

namespace {

QByteArray utf8(const QString& s)
{
    return s.toUtf8();
}

QByteArray cp932(const QString& s)
{
    // badIndex is dropped here, so pass only text that CP932 can hold; otherwise a row would not
    // test the bytes its name promises.
    return Cp932::encode(s).bytes;
}

QByteArray utf16(const QString& s, QStringConverter::Encoding e)
{
    // Without WriteBom the encoder puts no mark in front. With it, 猫 (U+732B) in little-endian
    // order becomes FF FE 2B 73.
    QStringEncoder encoder(e, QStringConverter::Flag::WriteBom);
    // encode() returns a proxy that still refers to the encoder. The return type turns it into a
    // QByteArray while the encoder is alive, so don't change it to auto.
    return encoder.encode(s);
}

// 日本語 in EUC-JP: C6 FC is no CP932 pair, so the bytes are not CP932.
const QByteArray kEucNihongo("\xC6\xFC\xCB\xDC\xB8\xEC");
// こんにちは in ISO-2022-JP.
const QByteArray kJisHello("\x1B$B$3$s$K$A$O\x1B(B");

} // namespace

void TestEncodingDetection::detect_data()
{
    using E = ForeignEncoding;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<ForeignEncoding>("expected");
    QTest::newRow("empty") << QByteArray() << E::None;
    QTest::newRow("ASCII") << QByteArray("plain text\r\n") << E::None;
    QTest::newRow("CP932 Japanese") << cp932(u"吾輩は猫である。ｱｲｳ①"_qs) << E::None;
    QTest::newRow("UTF-8 Japanese") << utf8(u"吾輩は猫である。"_qs) << E::Utf8;
    QTest::newRow("UTF-8, one accented letter in ASCII") << utf8(u"caf\u00e9"_qs) << E::Utf8;
    QTest::newRow("UTF-8 mark before ASCII") << QByteArray("\xEF\xBB\xBFok") << E::Utf8;
    // In CP932 猫 is 94 4C, and 94 cannot begin a UTF-8 character. The mark alone must not settle
    // the matter.
    QTest::newRow("UTF-8 mark before bytes that are not UTF-8")
        << (QByteArray("\xEF\xBB\xBF") + cp932(u"猫"_qs)) << E::None;
    // 猫 is E7 8C AB in UTF-8; the first two bytes leave the character unfinished at the end of the
    // data.
    QTest::newRow("UTF-8 cut in the middle of a character")
        << utf8(u"猫"_qs).left(2) << E::None;
    // C0 AF would be a two-byte spelling of the slash, which UTF-8 forbids. The next two rows
    // spell U+D800 and U+110000, equally forbidden.
    QTest::newRow("overlong UTF-8 is not UTF-8") << QByteArray("a\xC0\xAF") << E::None;
    QTest::newRow("UTF-8 surrogate is not UTF-8") << QByteArray("\xED\xA0\x80") << E::None;
    QTest::newRow("above U+10FFFF is not UTF-8") << QByteArray("\xF4\x90\x80\x80") << E::None;
    QTest::newRow("UTF-16LE with mark") << utf16(u"猫a"_qs, QStringConverter::Utf16LE)
                                        << E::Utf16LE;
    QTest::newRow("UTF-16BE with mark") << utf16(u"猫a"_qs, QStringConverter::Utf16BE)
                                        << E::Utf16BE;
    // FF FE 2B 73 78 is five bytes, so the last one is half a UTF-16 unit.
    QTest::newRow("UTF-16 mark with an odd byte count")
        << (utf16(u"猫"_qs, QStringConverter::Utf16LE) + 'x') << E::None;
    QTest::newRow("ISO-2022-JP") << kJisHello << E::Iso2022Jp;
    // 29 21 points to row 9, cell 1 of JIS X 0208, where no character is assigned. Well-formed
    // escapes are not enough; what they enclose must decode too.
    QTest::newRow("7-bit escape that does not decode")
        << QByteArray("\x1B$B\x29\x21\x1B(B") << E::None;
    QTest::newRow("escape sequences with 8-bit bytes") << (kJisHello + "\xA4") << E::None;
    QTest::newRow("EUC-JP that is not CP932") << kEucNihongo << E::EucJp;
    // あい: as CP932 four half-width punctuation marks, ､｢､､.
    QTest::newRow("EUC-JP that happens to be CP932 half-width")
        << QByteArray("\xA4\xA2\xA4\xA4") << E::EucJp;
    QTest::newRow("one EUC-JP kana is too little to go by") << QByteArray("\xA4\xA2") << E::None;
    // None does not promise that the bytes are valid CP932, only that no other encoding was
    // recognised.
    QTest::newRow("neither CP932 nor EUC-JP") << QByteArray("\x80\x80") << E::None;
    // Half-width katakana that happens to be valid UTF-8 (а α, ʰ, ...) is still CP932.
    QTest::newRow("half-width katakana that is valid UTF-8")
        << QByteArray("\xD0\xB0\x20\xCE\xB1") << E::None;
    QTest::newRow("half-width words that are valid UTF-8")
        << cp932(u"ﾐｰﾊｰ ﾚｲﾔｰ ﾒｲﾗｰ\r\nﾏｲﾅｰ ﾄｰﾅｰ ﾄｰﾅｰ ﾄｰﾅｰ\r\n"_qs) << E::None;
    // The bytes E6 97 A5 E6 9C AC also read as CP932: two pairs, each followed by a half-width
    // character. Being readable as CP932 therefore must not rule out UTF-8.
    QTest::newRow("UTF-8 kanji that are also CP932 bytes") << utf8(u"日本"_qs) << E::Utf8;
    QTest::newRow("UTF-8 European text") << utf8(u"Größe, naïve, déjà vu"_qs) << E::Utf8;
    // ° is C2 B0, which CP932 reads as ﾂｰ, while the é of the café row is C3 A9, read as ﾃｩ. Each
    // is a single two-byte character, yet the answers differ, so the count alone does not decide.
    QTest::newRow("one accented letter is too little to go by")
        << utf8(u"25°C"_qs) << E::None;
    QTest::newRow("ISO-2022-JP half-width katakana") << QByteArray("\x1B(I1234\x1B(B")
                                                     << E::Iso2022Jp;
    QTest::newRow("ISO-2022-JP kana of both widths")
        << (kJisHello + "\x1B(I:]FAJ\x1B(B") << E::Iso2022Jp;
    QTest::newRow("EUC-JP hiragana only") << QByteArray("\xA4\xA2\xA4\xEA\xA4\xAC\xA4\xC8")
                                          << E::EucJp;
    QTest::newRow("EUC-JP katakana only") << QByteArray("\xA5\xC6\xA5\xB9\xA5\xC8")
                                          << E::EucJp;
    // The bytes run from B1 to C4, twenty in all, and so also form ten EUC-JP kanji pairs.
    QTest::newRow("half-width katakana that reads as EUC-JP kanji")
        << cp932(u"ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄ"_qs) << E::None;
    // The UTF-8 inside is valid, but the RTF opening takes precedence.
    QTest::newRow("RTF is left to its reader")
        << (QByteArray("{\\rtf1 ") + utf8(u"猫"_qs) + "}") << E::None;
}

void TestEncodingDetection::detect()
{
    QFETCH(QByteArray, bytes);
    QFETCH(ForeignEncoding, expected);
    QCOMPARE(detectForeignEncoding(bytes), expected);
}

void TestEncodingDetection::decode_data()
{
    using E = ForeignEncoding;
    QTest::addColumn<ForeignEncoding>("encoding");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("UTF-8, breaks made one") << E::Utf8 << utf8(u"a\r\nb\nc\rd"_qs)
                                            << u"a\nb\nc\nd"_qs;
    QTest::newRow("UTF-8 mark dropped") << E::Utf8 << QByteArray("\xEF\xBB\xBF猫") << u"猫"_qs;
    // Some characters have one code point in other encodings' text and another in what CP932
    // decodes to: the wave dash U+301C has to become U+FF5E, for instance.
    QTest::newRow("look-alikes become what CP932 reads")
        << E::Utf8 << utf8(u"〜‖−¢£¬—"_qs) << u"～∥－￠￡￢―"_qs;
    QTest::newRow("UTF-16LE") << E::Utf16LE << utf16(u"猫\r\nx"_qs, QStringConverter::Utf16LE)
                              << u"猫\nx"_qs;
    QTest::newRow("UTF-16BE") << E::Utf16BE << utf16(u"猫"_qs, QStringConverter::Utf16BE)
                              << u"猫"_qs;
    // 8E announces one half-width katakana in EUC-JP, so 8E B1 is ｱ.
    QTest::newRow("EUC-JP") << E::EucJp << (kEucNihongo + "\r\n\x8E\xB1") << u"日本語\nｱ"_qs;
    QTest::newRow("ISO-2022-JP") << E::Iso2022Jp << (kJisHello + "!") << u"こんにちは!"_qs;
    // The line break comes while half-width katakana is still selected, and must survive as a
    // break. The sequence then goes back to ASCII for the exclamation mark and to kanji mode for
    // こ.
    QTest::newRow("ISO-2022-JP with half-width katakana")
        << E::Iso2022Jp << (kJisHello + "\x1B(I:]FAJ\r\n\x1B(B!\x1B$B$3\x1B(B")
        << u"こんにちはｺﾝﾆﾁﾊ\n!こ"_qs;
}

void TestEncodingDetection::decode()
{
    QFETCH(ForeignEncoding, encoding);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    const std::optional<QString> text = decodeForeign(encoding, bytes);
    QVERIFY(text.has_value());
    QCOMPARE(*text, expected);
    // A badIndex of -1 means every character has a CP932 code, so decoded text can be written back
    // in the program's own encoding.
    QCOMPARE(Cp932::encode(*text).badIndex, qsizetype(-1));
}

void TestEncodingDetection::names()
{
    QCOMPARE(foreignEncodingName(ForeignEncoding::Utf8), u"UTF-8"_qs);
    // Both byte orders share one name; the order is not shown.
    QCOMPARE(foreignEncodingName(ForeignEncoding::Utf16LE), u"UTF-16"_qs);
    QCOMPARE(foreignEncodingName(ForeignEncoding::Utf16BE), u"UTF-16"_qs);
    QCOMPARE(foreignEncodingName(ForeignEncoding::EucJp), u"EUC-JP"_qs);
    QCOMPARE(foreignEncodingName(ForeignEncoding::Iso2022Jp), u"ISO-2022-JP"_qs);
    // The program's own encoding has one name in every message.
    QCOMPARE(foreignEncodingName(ForeignEncoding::None), u"CP932"_qs);
}

// Random CP932 Japanese prose with kana, kanji, symbols and the NEC and IBM rows, starting with
// a kanji: never taken for another encoding. (Elsewhere half-width kana can form valid UTF-8
// with what follows: ﾞ猫 is the bytes DE 94 4C.)
void TestEncodingDetection::cp932TextIsNeverAskedAbout()
{
    QList<QChar> pool;
    for (const QChar c : u"吾輩は猫である。名前はまだ無い。ｱｲｳｴｵﾞ①Ⅰ㈱髙﨑「」\r\nabc 123"_qs)
        pool << c;
    // The fixed seed repeats the same texts on every run, so a failure can be reproduced.
    QRandomGenerator random(5);
    for (int round = 0; round < 3000; ++round) {
        QString text = u"猫"_qs;
        // The upper bound is excluded: 0 to 59 characters follow the leading kanji. CR and LF are
        // drawn separately, so lone ones occur too.
        const int length = int(random.bounded(0, 60));
        for (int i = 0; i < length; ++i)
            text += pool[random.bounded(int(pool.size()))];
        const QByteArray bytes = cp932(text);
        if (detectForeignEncoding(bytes) != ForeignEncoding::None)
            QFAIL(qPrintable(u"asked about: "_qs + text));
    }
}

// Files from outside the project, and short ones written for the hard cases: CP932 is never
// asked about, the others always are, in their own encoding (named in the file's name).
void TestEncodingDetection::samplesAreJudgedAsTheirFolderSays_data()
{
    using E = ForeignEncoding;
    QTest::addColumn<QString>("path");
    QTest::addColumn<ForeignEncoding>("expected");
    const QDir samples(QStringLiteral(KORVAN_SOURCE_DIR "/tests/document/encoding-samples"));
    const QStringList cp932Files = QDir(samples.filePath(u"cp932"_qs)).entryList(QDir::Files);
    const QStringList foreignFiles = QDir(samples.filePath(u"foreign"_qs)).entryList(QDir::Files);
    // A missing folder lists as empty, and the loops below would then add no rows for it without
    // complaint.
    QVERIFY(!cp932Files.isEmpty() && !foreignFiles.isEmpty());
    for (const QString& name : cp932Files)
        QTest::newRow(qPrintable(u"cp932/"_qs + name)) << samples.filePath(u"cp932/"_qs + name)
                                                       << E::None;
    for (const QString& name : foreignFiles) {
        // UTF-16 samples are all expected to be little-endian, and the match is case-sensitive; a
        // big-endian sample would need a tag of its own here.
        const E expected = name.contains(u"utf-16"_qs)         ? E::Utf16LE
                           : name.contains(u"utf-8"_qs)        ? E::Utf8
                           : name.contains(u"euc-jp"_qs)       ? E::EucJp
                           : name.contains(u"iso-2022-jp"_qs)  ? E::Iso2022Jp
                                                               : E::None;
        // A foreign sample whose name holds none of the tags fails here, instead of being expected
        // as None.
        QVERIFY2(expected != E::None, qPrintable(name));
        QTest::newRow(qPrintable(u"foreign/"_qs + name))
            << samples.filePath(u"foreign/"_qs + name) << expected;
    }
}

void TestEncodingDetection::samplesAreJudgedAsTheirFolderSays()
{
    QFETCH(QString, path);
    QFETCH(ForeignEncoding, expected);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(detectForeignEncoding(bytes), expected);
    // Recognition is of little use if decoding then fails, so each foreign sample must also
    // decode; its text is not compared.
    if (expected != ForeignEncoding::None)
        QVERIFY(decodeForeign(expected, bytes).has_value());
}

// A large file is judged by its start when that is enough: CP932 Japanese is, the others
// never are, and the whole file agrees whenever the start rules it out.
void TestEncodingDetection::startRulesOutOnlyWhatTheWholeWould()
{
    const QByteArray japanese = cp932(u"吾輩は猫である。"_qs);
    QVERIFY(ruledOutByStart(japanese));
    // A false answer does not mean the bytes are foreign: plain ASCII is None as a whole, yet its
    // start cannot tell what will follow.
    for (const QByteArray& foreign :
         QList<QByteArray>{utf8(u"吾輩は猫である。"_qs), kEucNihongo + kEucNihongo, kJisHello,
          QByteArray("\xEF\xBB\xBF") + japanese, QByteArray("ASCII only")})
        QVERIFY(!ruledOutByStart(foreign));
    // Cut inside a UTF-8 character: the rest may complete it.
    QVERIFY(!ruledOutByStart(utf8(u"ab猫"_qs).left(4) + "\x81"));

    QRandomGenerator random(3);
    // Evenly random bytes would seldom form anything of interest. This set holds the parts of
    // escape sequences, byte order marks, EUC-JP shifts and CP932 pairs, so short strings often
    // come close to several encodings at once.
    const QByteArray alphabet("\x1B$B(aZ\r\n\x8E\x8F\xA1\xB0\xC6\xFC\xCB\xE3\x81\x82\x80\xEF\xBB\xBF\xFF\xFE");
    for (int round = 0; round < 20000; ++round) {
        QByteArray bytes;
        const int length = int(random.bounded(1, 24));
        for (int i = 0; i < length; ++i)
            bytes += alphabet[random.bounded(int(alphabet.size()))];
        const ForeignEncoding whole = detectForeignEncoding(bytes);
        // Every prefix is tried, from the empty one to the whole. The rule runs one way: a start
        // that is ruled out requires None for the whole, while a start that is not ruled out
        // proves nothing.
        for (qsizetype cut = 0; cut <= bytes.size(); ++cut)
            if (ruledOutByStart(bytes.first(cut)) && whole != ForeignEncoding::None)
                QFAIL(qPrintable(u"ruled out too early: "_qs + QString::fromLatin1(bytes.toHex(' '))));
    }
}

// Runs with a QCoreApplication only, so no display is needed.
QTEST_GUILESS_MAIN(TestEncodingDetection)
#include "tst_encoding_detection.moc"
