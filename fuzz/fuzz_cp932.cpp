#include "FuzzCheck.h"
#include "platform/Cp932.h"

#include <cstdint>

namespace {

bool isEscape(QChar c)
{
    return Cp932::isEscapedByte(c);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const Cp932::Decoded decoded = Cp932::decode(bytes);

    // Every character comes back, and every byte that is not part of a character. A few
    // characters have two codes (NEC-selected IBM rows ED/EE and NEC row 13); they come back
    // under the one code encoding picks, in the same number of bytes.
    const Cp932::Encoded encoded = Cp932::encode(decoded.text);
    FUZZ_CHECK(encoded.badIndex == -1);
    FUZZ_CHECK(encoded.bytes.size() == bytes.size());
    FUZZ_CHECK(Cp932::decode(encoded.bytes).text == decoded.text);
    FUZZ_CHECK(Cp932::byteLength(decoded.text) == bytes.size());
    for (qsizetype i = 0, at = 0; i < decoded.text.size(); ++i) {
        const qsizetype width = Cp932::byteLength(QStringView(decoded.text).mid(i, 1));
        if (width == 1)
            FUZZ_CHECK(encoded.bytes[at] == bytes[at]);
        at += width;
    }

    // An edit can bring a kept byte before any character: what is written reads back as the
    // edited text, or is refused at a kept byte.
    if (!decoded.text.isEmpty()) {
        QString edited = decoded.text;
        edited.remove(qsizetype(data[0]) % edited.size(), 1);
        const Cp932::Encoded again = Cp932::encode(edited);
        if (again.badIndex != -1)
            FUZZ_CHECK(again.joinsNext && isEscape(edited[again.badIndex]));
        else
            FUZZ_CHECK(Cp932::decode(again.bytes).text == edited);
    }

    // Bytes below 0x40 are never the second byte of a character: each stays itself, in order.
    QByteArray lowIn, lowOut;
    for (char b : bytes)
        if (uchar(b) < 0x40)
            lowIn.append(b);
    for (QChar c : decoded.text)
        if (c.unicode() < 0x40)
            lowOut.append(char(c.unicode()));
    FUZZ_CHECK(lowIn == lowOut);

    // An ASCII character behind an escaped byte stays its own character on its own as well.
    for (qsizetype i = 0; i + 1 < decoded.text.size(); ++i) {
        const QChar c = decoded.text[i], next = decoded.text[i + 1];
        if (!isEscape(c) || next.unicode() >= 0x80)
            continue;
        QByteArray pair;
        pair.append(Cp932::encode(QString(c)).bytes);
        pair.append(char(next.unicode()));
        const QString alone = Cp932::decode(pair).text;
        FUZZ_CHECK(alone.size() == 2 && alone[1] == next);
    }
    return 0;
}
