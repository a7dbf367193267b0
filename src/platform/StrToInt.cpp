/*
 * Converts text to a 32-bit integer by reading a sign, then a base prefix, then digits up to the
 * end; StrToInt turns a failure into an exception.
 */
#include "platform/StrToInt.h"

#include "platform/PlatformError.h"

std::optional<qint32> tryStrToInt(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < n && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // Nothing after the sign or prefix, as in "", "-" or "0x", is no number.
    if (i >= n)
        return std::nullopt;
    // Hex literals may spell the full 32-bit pattern ($FFFFFFFF is -1), as Delphi-style
    // conversions do; decimal must fit the signed range.
    const qint64 limit = base == 16 ? 0xFFFFFFFFLL : (negative ? 0x80000000LL : 0x7FFFFFFFLL);
    qint64 value = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return std::nullopt;
        value = value * base + digit;
        // Tested after each digit, so value never grows far past 32 bits and the 64-bit product
        // cannot overflow.
        if (value > limit)
            return std::nullopt;
    }
    // The sign applies after the wrap: "-$FFFFFFFF" goes from 4294967295 to -1 and ends as 1.
    if (base == 16)
        value = static_cast<qint32>(static_cast<quint32>(value));
    return static_cast<qint32>(negative ? -value : value);
}

qint32 StrToInt(const QString& text)
{
    if (auto value = tryStrToInt(text))
        return *value;
    throw PlatformError(QStringLiteral("'%1' は整数ではありません").arg(text));
}
