#include "document/EncodingDetection.h"

#include "document/EncodingEvidence.h"
#include "platform/Cp932.h"

#include <QStringDecoder>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace {

enum class Utf8 { Invalid, Ascii, MultiByte };

// Well-formed UTF-8 only: no overlong forms, no surrogates, nothing above U+10FFFF. invalidAt
// is where the first sequence starts that is not, or is cut off by the end.
Utf8 checkUtf8(QByteArrayView bytes, qsizetype* invalidAt = nullptr)
{
    const auto* p = reinterpret_cast<const quint8*>(bytes.data());
    const qsizetype n = bytes.size();
    bool multi = false;
    qsizetype i = 0;
    const auto invalid = [&] {
        if (invalidAt)
            *invalidAt = i;
        return Utf8::Invalid;
    };
    while (i < n) {
        // Eight ASCII bytes at a time.
        if (i + 8 <= n) {
            quint64 word;
            std::memcpy(&word, p + i, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        const quint8 b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        int length;
        quint8 low = 0x80, high = 0xBF; // range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            if (b == 0xE0)
                low = 0xA0;
            else if (b == 0xED)
                high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            if (b == 0xF0)
                low = 0x90;
            else if (b == 0xF4)
                high = 0x8F;
        } else {
            return invalid();
        }
        if (i + length > n || p[i + 1] < low || p[i + 1] > high)
            return invalid();
        for (int k = 2; k < length; ++k)
            if ((p[i + k] & 0xC0) != 0x80)
                return invalid();
        multi = true;
        i += length;
    }
    return multi ? Utf8::MultiByte : Utf8::Ascii;
}

class Iconv
{
public:
    explicit Iconv(const char* from) : m_cd(iconv_open("UTF-16LE", from)) {}
    ~Iconv()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // The whole input decoded, or nullopt at the first byte that does not decode.
    std::optional<QString> decode(QByteArrayView bytes)
    {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            return std::nullopt;
        QString out;
        // No encoding here takes fewer bytes per UTF-16 unit than one (ISO-2022-JP's shifts
        // only add bytes), so one unit a byte is enough.
        out.resize(bytes.size());
        char* src = const_cast<char*>(bytes.data());
        size_t srcLeft = size_t(bytes.size());
        char* dst = reinterpret_cast<char*>(out.data());
        size_t dstLeft = size_t(out.size()) * 2;
        if (iconv(m_cd, &src, &srcLeft, &dst, &dstLeft) == size_t(-1))
            return std::nullopt;
        // A shift state left open at the end must close cleanly too.
        if (iconv(m_cd, nullptr, nullptr, &dst, &dstLeft) == size_t(-1))
            return std::nullopt;
        out.truncate(out.size() - qsizetype(dstLeft / 2));
        return out;
    }

private:
    iconv_t m_cd;
};

// EUC-JP as Windows programs write it: CP932's repertoire, so nothing is lost on saving.
const char* const kEucJp = "EUC-JP-MS";

bool isSevenBitWithJisEscapes(QByteArrayView bytes)
{
    bool escapes = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const quint8 b = quint8(bytes[i]);
        if (b >= 0x80)
            return false;
        // ESC $ B or ESC $ @: into JIS X 0208; ESC ( I: into half-width katakana.
        if (b == 0x1B && i + 2 < bytes.size() &&
            ((bytes[i + 1] == '$' && (bytes[i + 2] == 'B' || bytes[i + 2] == '@')) ||
             (bytes[i + 1] == '(' && bytes[i + 2] == 'I')))
            escapes = true;
    }
    return escapes;
}

// glibc's ISO-2022-JP has no half-width katakana (ESC ( I): those stretches are read here, the
// rest by iconv. Every stretch after one starts with its own escape, so none needs the state
// the one before left.
std::optional<QString> decodeIso2022Jp(QByteArrayView bytes)
{
    static const QByteArrayView kKatakana("\x1B(I");
    QString out;
    qsizetype from = 0;
    while (from < bytes.size()) {
        const qsizetype kana = bytes.indexOf(kKatakana, from);
        const qsizetype plainEnd = kana < 0 ? bytes.size() : kana;
        if (plainEnd > from) {
            const std::optional<QString> plain =
                Iconv("ISO-2022-JP").decode(bytes.sliced(from, plainEnd - from));
            if (!plain)
                return std::nullopt;
            out += *plain;
        }
        if (kana < 0)
            break;
        qsizetype i = kana + kKatakana.size();
        for (; i < bytes.size() && bytes[i] != '\x1B'; ++i) {
            const quint8 b = quint8(bytes[i]);
            if (b == '\r' || b == '\n')
                out += QChar(char16_t(b)); // a line break ends no shift, but is no katakana
            else if (b >= 0x21 && b <= 0x5F)
                out += QChar(char16_t(0xFF61 + (b - 0x21)));
            else
                return std::nullopt;
        }
        from = i;
    }
    return out;
}

// Only the bytes EUC-JP uses: a quick way out before the full decode.
bool looksLikeEucJp(QByteArrayView bytes)
{
    bool high = false;
    for (char c : bytes) {
        const quint8 b = quint8(c);
        if (b >= 0x80) {
            high = true;
            if (b < 0xA1 && b != 0x8E && b != 0x8F)
                return false;
            if (b == 0xFF)
                return false;
        }
    }
    return high;
}

void normalize(QString& text)
{
    char16_t* d = reinterpret_cast<char16_t*>(text.data());
    const qsizetype n = text.size();
    qsizetype o = 0;
    for (qsizetype i = 0; i < n; ++i) {
        char16_t c = d[i];
        switch (c) {
        case u'\r':
            if (i + 1 < n && d[i + 1] == u'\n')
                ++i;
            c = u'\n';
            break;
        case 0x301C: c = 0xFF5E; break;
        case 0x2016: c = 0x2225; break;
        case 0x2212: c = 0xFF0D; break;
        case 0x00A2: c = 0xFFE0; break;
        case 0x00A3: c = 0xFFE1; break;
        case 0x00AC: c = 0xFFE2; break;
        case 0x2014: c = 0x2015; break;
        default: break;
        }
        d[o++] = c;
    }
    text.truncate(o);
}

} // namespace

bool ruledOutByStart(QByteArrayView start)
{
    if (start.startsWith("\xEF\xBB\xBF") || start.startsWith("\xFF\xFE") ||
        start.startsWith("\xFE\xFF") || start.size() < 4)
        return false;
    if (start.startsWith("{\\rtf"))
        return true;
    // Not UTF-8, whatever follows ...
    qsizetype invalidAt = -1;
    if (checkUtf8(start, &invalidAt) != Utf8::Invalid || invalidAt + 4 > start.size())
        return false;
    // ... and a byte that neither ISO-2022-JP nor EUC-JP has.
    for (char c : start) {
        const quint8 b = quint8(c);
        if ((b >= 0x80 && b < 0xA1 && b != 0x8E && b != 0x8F) || b == 0xFF)
            return true;
    }
    return false;
}

ForeignEncoding detectForeignEncoding(QByteArrayView bytes)
{
    // A mark in front of text that does not decode is no mark.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return checkUtf8(bytes.sliced(3)) != Utf8::Invalid ? ForeignEncoding::Utf8
                                                            : ForeignEncoding::None;
    for (const ForeignEncoding utf16 : {ForeignEncoding::Utf16LE, ForeignEncoding::Utf16BE}) {
        if (bytes.startsWith(utf16 == ForeignEncoding::Utf16LE ? "\xFF\xFE" : "\xFE\xFF"))
            return decodeForeign(utf16, bytes) ? utf16 : ForeignEncoding::None;
    }
    // RTF has its own way of naming its characters.
    if (bytes.startsWith("{\\rtf"))
        return ForeignEncoding::None;
    using namespace EncodingEvidence;
    // Bytes that read cleanly both ways go by which reading looks like a Japanese writer's text.
    const auto beatsCp932 = [&](qint64 (*cost)(QByteArrayView)) {
        return Cp932::firstInvalidByte(bytes) >= 0 || cp932Cost(bytes) - cost(bytes) >= Margin;
    };
    switch (checkUtf8(bytes)) {
    case Utf8::MultiByte:
        return beatsCp932(utf8Cost) ? ForeignEncoding::Utf8 : ForeignEncoding::None;
    case Utf8::Ascii:
        if (isSevenBitWithJisEscapes(bytes) && decodeIso2022Jp(bytes).has_value())
            return ForeignEncoding::Iso2022Jp;
        return ForeignEncoding::None;
    case Utf8::Invalid:
        break;
    }
    if (looksLikeEucJp(bytes) && beatsCp932(eucJpCost) && Iconv(kEucJp).decode(bytes).has_value())
        return ForeignEncoding::EucJp;
    return ForeignEncoding::None;
}

QString foreignEncodingName(ForeignEncoding encoding)
{
    switch (encoding) {
    case ForeignEncoding::Utf8:
        return QStringLiteral("UTF-8");
    case ForeignEncoding::Utf16LE:
    case ForeignEncoding::Utf16BE:
        return QStringLiteral("UTF-16");
    case ForeignEncoding::EucJp:
        return QStringLiteral("EUC-JP");
    case ForeignEncoding::Iso2022Jp:
        return QStringLiteral("ISO-2022-JP");
    case ForeignEncoding::None:
        break;
    }
    return QStringLiteral("CP932");
}

std::optional<QString> decodeForeign(ForeignEncoding encoding, QByteArrayView bytes)
{
    std::optional<QString> text;
    switch (encoding) {
    case ForeignEncoding::Utf8:
    case ForeignEncoding::Utf16LE:
    case ForeignEncoding::Utf16BE: {
        const auto qtEncoding = encoding == ForeignEncoding::Utf8 ? QStringConverter::Utf8
                                : encoding == ForeignEncoding::Utf16LE
                                    ? QStringConverter::Utf16LE
                                    : QStringConverter::Utf16BE;
        if (encoding != ForeignEncoding::Utf8 && bytes.size() % 2 != 0)
            return std::nullopt;
        // The mark is skipped by the decoder; an invalid sequence fails the whole decode.
        QStringDecoder decoder(qtEncoding, QStringConverter::Flag::Stateless);
        QString decoded = decoder.decode(bytes);
        if (decoder.hasError())
            return std::nullopt;
        text = std::move(decoded);
        break;
    }
    case ForeignEncoding::EucJp:
        text = Iconv(kEucJp).decode(bytes);
        break;
    case ForeignEncoding::Iso2022Jp:
        text = decodeIso2022Jp(bytes);
        break;
    case ForeignEncoding::None:
        break;
    }
    if (text)
        normalize(*text);
    return text;
}
