#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

// Files that are plainly in an encoding other than CP932.
enum class ForeignEncoding { None, Utf8, Utf16LE, Utf16BE, EucJp, Iso2022Jp };

// Strict, one pass or two over the bytes: a UTF-8 or UTF-16 byte-order mark; valid UTF-8 with
// at least one multi-byte sequence; 7-bit text with ISO-2022-JP's escape sequences that
// decodes cleanly; text that is not CP932 but decodes cleanly as EUC-JP. Everything else,
// pure ASCII and RTF among it, is None: read as CP932.
ForeignEncoding detectForeignEncoding(QByteArrayView bytes);

// True when a file starting with these bytes is None however it goes on: lets a large file
// be judged by its start.
bool ruledOutByStart(QByteArrayView start);

// The name the user is asked about: "UTF-8", "UTF-16", "EUC-JP", "ISO-2022-JP".
QString foreignEncodingName(ForeignEncoding encoding);

// The text, without its byte-order mark, with "\n" line breaks, and with the look-alikes other
// programs use (U+301C, U+2016, U+2212, U+00A2, U+00A3, U+00AC, U+2014) made the characters
// CP932 reads; nullopt when the bytes do not decode cleanly.
std::optional<QString> decodeForeign(ForeignEncoding encoding, QByteArrayView bytes);
