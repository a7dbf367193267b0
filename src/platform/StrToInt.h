#pragma once

#include <QString>
#include <optional>

// Optional sign, then decimal digits or hex digits after "$" / "0x"; signed 32-bit range.
std::optional<qint32> tryStrToInt(const QString& text);

// As tryStrToInt, but throws PlatformError "'text' は整数ではありません".
qint32 StrToInt(const QString& text);
