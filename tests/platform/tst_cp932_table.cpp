#include "platform/Cp932.h"

#include <QRandomGenerator>
#include <QTest>

#include <map>

// Exhaustive checks over the whole codec table: a file survives every byte, and no character
// is ever written as something else without the user being told.
class TestCp932Table : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyByteSequenceSurvives_data();
    void everyByteSequenceSurvives();
    void everyScalarValueEncodesToItselfOrIsRefused();
    void everyCharacterIsRefusedWhereItStands();
    void aKeptByteBeforeEveryCharacterSurvives();
    void keptBytesNeverJoinTheirFollower_data();
    void keptBytesNeverJoinTheirFollower();
    void editedTextReadsBackOrIsRefused();
};

namespace {

// The code points other programs use for these characters; written as the CP932 bytes of the
// character a Windows reader shows for them.
const std::map<char32_t, QByteArray>& variants()
{
    static const std::map<char32_t, QByteArray> table{
        {0x301C, QByteArray("\x81\x60")}, {0x2016, QByteArray("\x81\x61")},
        {0x2212, QByteArray("\x81\x7c")}, {0x00A2, QByteArray("\x81\x91")},
        {0x00A3, QByteArray("\x81\x92")}, {0x00AC, QByteArray("\x81\xca")},
        {0x00A5, QByteArray("\x5c")},     {0x203E, QByteArray("\x7e")},
        {0x2014, QByteArray("\x81\x5c")},
    };
    return table;
}

QString hex(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes.toByteArray().toHex(' '));
}

} // namespace

void TestCp932Table::everyByteSequenceSurvives_data()
{
    QTest::addColumn<int>("length");
    QTest::newRow("one byte") << 1;
    QTest::newRow("two bytes") << 2;
}

// Decoding then encoding gives back the very bytes, except a duplicated pair (the same
// character twice in the table), which must come back as the other pair of that character.
void TestCp932Table::everyByteSequenceSurvives()
{
    QFETCH(int, length);
    qsizetype duplicates = 0;
    for (int v = 0; v < (1 << (8 * length)); ++v) {
        QByteArray bytes;
        if (length == 2)
            bytes += char(v >> 8);
        bytes += char(v & 0xFF);
        const Cp932::Decoded decoded = Cp932::decode(bytes);
        const Cp932::Encoded encoded = Cp932::encode(decoded.text);
        if (encoded.badIndex != -1 || encoded.bytes.size() != bytes.size())
            QFAIL(qPrintable(u"not written back: "_qs + hex(bytes)));
        if (encoded.bytes == bytes)
            continue;
        // A different form is only allowed for one two-byte character read and written back.
        if (decoded.text.size() != 1 || decoded.invalidBytes != 0 ||
            Cp932::decode(encoded.bytes).text != decoded.text)
            QFAIL(qPrintable(u"changed: "_qs + hex(bytes) + u" -> "_qs + hex(encoded.bytes)));
        ++duplicates;
    }
    qInfo("%d-byte sequences: %d, duplicated pairs written as their twin: %lld", length,
          1 << (8 * length), qlonglong(duplicates));
}

// Every scalar value is either written as bytes that read back as itself, written as its
// documented variant's bytes, or refused at its own index.
void TestCp932Table::everyScalarValueEncodesToItselfOrIsRefused()
{
    qsizetype encodable = 0;
    qsizetype refused = 0;
    qsizetype asVariant = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const QString text = QString::fromUcs4(&c, 1);
        const Cp932::Encoded encoded = Cp932::encode(text);
        const QString code = QString::number(uint(c), 16);
        if (encoded.badIndex != -1) {
            if (encoded.badIndex != 0 || !encoded.bytes.isEmpty())
                QFAIL(qPrintable(u"refused at the wrong place: U+"_qs + code));
            ++refused;
            continue;
        }
        ++encodable;
        if (Cp932::decode(encoded.bytes).text == text)
            continue;
        const auto variant = variants().find(c);
        if (variant == variants().end() || variant->second != encoded.bytes)
            QFAIL(qPrintable(u"silently written as another character: U+"_qs + code + u" -> "_qs +
                             hex(encoded.bytes)));
        ++asVariant;
    }
    for (const auto& [c, bytes] : variants())
        QCOMPARE(Cp932::encode(QString::fromUcs4(&c, 1)).bytes, bytes);
    qInfo("scalar values encoded: %lld (as a variant: %lld), refused: %lld", qlonglong(encodable),
          qlonglong(asVariant), qlonglong(refused));
}

// A refused character is found after any run of encodable ones, and a lone surrogate is
// refused as well, never dropped.
void TestCp932Table::everyCharacterIsRefusedWhereItStands()
{
    const QString prefix = u"あa\r\n漢"_qs;
    for (char32_t c = 0; c <= 0x10FFFF; c += (c < 0x10000 ? 1 : 0x101)) {
        // A kept byte depends on its follower: checked on its own below.
        if (c < 0x10000 && Cp932::isEscapedByte(QChar(char16_t(c))))
            continue;
        QString text = prefix;
        if (c >= 0xD800 && c <= 0xDFFF)
            text += QChar(char16_t(c));
        else
            text += QString::fromUcs4(&c, 1);
        text += u'z';
        const Cp932::Encoded alone = Cp932::encode(text.mid(prefix.size(), text.size() -
                                                                               prefix.size() - 1));
        const Cp932::Encoded encoded = Cp932::encode(text);
        if ((alone.badIndex == -1) != (encoded.badIndex == -1) ||
            (encoded.badIndex != -1 && encoded.badIndex != prefix.size()))
            QFAIL(qPrintable(u"wrong refusal for U+"_qs + QString::number(uint(c), 16)));
    }
}

// An undecodable lead byte before any character of the file: written back, it must not pair
// with the character's first byte, whichever of its codes that character is written with.
void TestCp932Table::aKeptByteBeforeEveryCharacterSurvives()
{
    qsizetype checked = 0;
    for (int lead = 0x80; lead < 0x100; ++lead) {
        for (int code = 0; code < 0x10000; ++code) {
            QByteArray bytes;
            bytes += char(lead);
            bytes += char(code >> 8);
            bytes += char(code & 0xFF);
            const Cp932::Decoded decoded = Cp932::decode(bytes);
            if (decoded.text.size() != 2 || !Cp932::isEscapedByte(decoded.text[0]))
                continue;
            const Cp932::Encoded encoded = Cp932::encode(decoded.text);
            if (encoded.badIndex != -1 || Cp932::decode(encoded.bytes).text != decoded.text)
                QFAIL(qPrintable(u"changed: "_qs + hex(bytes) + u" -> "_qs + hex(encoded.bytes)));
            ++checked;
        }
    }
    qInfo("kept byte + character pairs checked: %lld", qlonglong(checked));
}

void TestCp932Table::keptBytesNeverJoinTheirFollower_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes"); // empty: refused at index 0
    const QChar keptEE(0xF7EE), kept81(0xF781), kept80(0xF780);
    const QChar ibmKanji = Cp932::decode("\xEE\x7A").text[0];
    QTest::newRow("twin code kept") << (QString(keptEE) + keptEE + ibmKanji)
                                    << QByteArray("\xEE\xEE\xEE\x7A");
    QTest::newRow("typed letter behind a lead byte") << (QString(kept81) + u'A') << QByteArray();
    QTest::newRow("two kept bytes brought together") << (QString(kept81) + kept81)
                                                      << QByteArray();
    QTest::newRow("letter behind a byte that leads nothing") << (QString(kept80) + u'A')
                                                              << QByteArray("\x80" "A");
    QTest::newRow("kept byte before a break") << (QString(kept81) + QStringLiteral("\r\n"))
                                               << QByteArray("\x81\r\n");
}

void TestCp932Table::keptBytesNeverJoinTheirFollower()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    const Cp932::Encoded encoded = Cp932::encode(text);
    if (bytes.isEmpty()) {
        QCOMPARE(encoded.badIndex, qsizetype(0));
        QVERIFY(encoded.joinsNext);
        return;
    }
    QCOMPARE(encoded.badIndex, qsizetype(-1));
    QCOMPARE(hex(encoded.bytes), hex(bytes));
    QCOMPARE(Cp932::decode(encoded.bytes).text, text);
}

// Edits bring kept bytes next to any character; what is written must read back as the edited
// text, or be refused at a kept byte.
void TestCp932Table::editedTextReadsBackOrIsRefused()
{
    static const quint8 interesting[] = {0x81, 0x82, 0x87, 0x9F, 0xE0, 0xED, 0xEE, 0xEF, 0xF0,
                                         0xFA, 0xFB, 0xFC, 0x80, 0xA0, 0xFD, 0x40, 0x7A, 0x97};
    QRandomGenerator random(932);
    qsizetype refused = 0;
    for (int round = 0; round < 20000; ++round) {
        QByteArray bytes;
        const int length = random.bounded(1, 12);
        for (int i = 0; i < length; ++i)
            bytes += char(random.bounded(4) == 0 ? random.bounded(256)
                                                 : interesting[random.bounded(int(sizeof interesting))]);
        const QString read = Cp932::decode(bytes).text;
        const Cp932::Encoded unchanged = Cp932::encode(read);
        if (unchanged.badIndex != -1 || Cp932::decode(unchanged.bytes).text != read)
            QFAIL(qPrintable(u"file changed: "_qs + hex(bytes)));
        QString edited = read;
        const qsizetype from = random.bounded(edited.size() + 1);
        edited.remove(from, random.bounded(edited.size() - from + 1));
        if (random.bounded(2))
            edited.insert(random.bounded(edited.size() + 1), QChar(u"Aあ\r"[random.bounded(3)]));
        const Cp932::Encoded encoded = Cp932::encode(edited);
        if (encoded.badIndex != -1) {
            QVERIFY(encoded.joinsNext);
            QVERIFY(Cp932::isEscapedByte(edited[encoded.badIndex]));
            ++refused;
            continue;
        }
        if (Cp932::decode(encoded.bytes).text != edited)
            QFAIL(qPrintable(u"edit changed on save: "_qs + hex(bytes)));
    }
    qInfo("edited texts refused because a kept byte would join its follower: %lld",
          qlonglong(refused));
}

QTEST_GUILESS_MAIN(TestCp932Table)
#include "tst_cp932_table.moc"
