#pragma once

#include <QColor>
#include <QString>

// Colours as the settings file writes them: a 32-bit value with red in the lowest byte, green
// and blue above; system colours are 0x80000000 plus a system-colour index; clNone is
// 0x1FFFFFFF. A value with a name is written as the name ("clWhite"), any other as "$" and
// eight upper-case hex digits.
namespace ColorText {

constexpr quint32 None = 0x1FFFFFFF;
constexpr quint32 SystemFlag = 0x80000000;

QString toText(quint32 value);
// A name (any case) or an integer; throws PlatformError "'text' は整数ではありません".
quint32 fromText(const QString& text);

// The value of an RGB colour.
quint32 fromColor(const QColor& color);
// The colour a value shows as; system colours follow the application's palette, clNone and
// unknown system indices give an invalid QColor.
QColor toColor(quint32 value);

} // namespace ColorText
