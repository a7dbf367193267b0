#pragma once

#include <QByteArray>
#include <QString>

// Windows-31J (CP932) on glibc's mapping, table driven.
//
// Bytes that are not CP932 are decoded to private-use characters U+F780..U+F7FF (one per byte,
// outside CP932's own user-defined area) and encoded back to the same byte, so a file that is
// not clean CP932 survives a round trip unchanged.
namespace Cp932 {

struct Decoded
{
    QString text;
    qsizetype invalidBytes = 0;
};

struct Encoded
{
    QByteArray bytes;
    // Index (in UTF-16 units) of the first character CP932 cannot encode; -1 when all encoded.
    qsizetype badIndex = -1;
    // The character at badIndex is a kept undecodable byte that would read back joined with
    // the character behind it into one other character (an edit brought them together).
    bool joinsNext = false;
};

Decoded decode(QByteArrayView bytes);
Encoded encode(QStringView text);

// Bytes the text takes in CP932; a character that cannot be encoded counts one byte, as the
// "?" a lossy conversion would put in its place.
qsizetype byteLength(QStringView text);

bool isEscapedByte(QChar c);

// The text as writing it to CP932 and reading it back gives it: the JIS-style look-alikes that
// input methods and other programs produce (U+301C wave dash, U+2016, U+2212, U+00A2, U+00A3,
// U+00AC, U+2014) become the characters CP932 reads (U+FF5E, U+2225, U+FF0D, U+FFE0, U+FFE1,
// U+FFE2, U+2015), so typed, pasted and loaded text compare as the bytes they stand for.
// U+00A5 and U+203E stay: they are written as 0x5C and 0x7E, which read back as other
// characters.
QString readForm(QString text);

} // namespace Cp932
