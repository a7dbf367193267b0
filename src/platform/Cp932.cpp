#include "platform/Cp932.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <iconv.h>
#include <memory>
#include <stdexcept>

namespace {

constexpr char16_t kNone = 0xFFFF;       // not a character here
constexpr char16_t kEscapeBase = 0xF700; // U+F780..U+F7FF stand for bytes 0x80..0xFF

struct Tables
{
    std::array<char16_t, 256> single{}; // kNone: lead byte or invalid
    std::array<bool, 256> lead{};
    std::vector<char16_t> pair;       // [lead << 8 | trail]
    std::vector<quint16> encode;      // per BMP code point: 0 = none, <0x100 one byte
    std::vector<quint8> encodeLength; // 0 = cannot encode
    std::vector<quint32> encodeBytes; // bytes in file order (first lowest), length << 16
    // Every other code of a character that has more than one, as encodeBytes packs them,
    // sorted by character.
    std::vector<std::pair<char16_t, quint32>> otherCodes;
};

quint32 packCode(quint16 code, int length)
{
    return quint32(length) << 16 | (length == 2 ? quint32(code >> 8 | (code & 0xFF) << 8) : code);
}

class Converter
{
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from))
    {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv cannot convert CP932 on this system");
    }
    ~Converter() { iconv_close(m_cd); }
    // Converts all of in, or returns -1.
    int run(const char* in, size_t inLength, char* out, size_t outLength)
    {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in);
        char* dst = out;
        size_t outLeft = outLength;
        if (iconv(m_cd, &src, &inLength, &dst, &outLeft) == static_cast<size_t>(-1))
            return -1;
        return int(outLength - outLeft);
    }

private:
    iconv_t m_cd;
};

std::unique_ptr<Tables> buildTables()
{
    auto t = std::make_unique<Tables>();
    Converter toUtf16("UTF-16LE", "CP932");
    char16_t out[4];
    for (int b = 0; b < 256; ++b) {
        const char in = char(b);
        t->single[b] = kNone;
        const int n = toUtf16.run(&in, 1, reinterpret_cast<char*>(out), sizeof out);
        if (n == 2)
            t->single[b] = out[0];
        else if (n < 0 && errno == EINVAL)
            t->lead[b] = true;
    }
    t->pair.assign(65536, kNone);
    for (int lead = 0; lead < 256; ++lead) {
        if (!t->lead[lead])
            continue;
        for (int trail = 0; trail < 256; ++trail) {
            const char in[2] = {char(lead), char(trail)};
            if (toUtf16.run(in, 2, reinterpret_cast<char*>(out), sizeof out) == 2)
                t->pair[lead << 8 | trail] = out[0];
        }
    }
    Converter fromUtf16("CP932", "UTF-16LE");
    t->encode.assign(65536, 0);
    t->encodeLength.assign(65536, 0);
    char bytes[8];
    for (int cp = 0; cp < 65536; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF)
            continue;
        const char16_t in = char16_t(cp);
        const int n = fromUtf16.run(reinterpret_cast<const char*>(&in), 2, bytes, sizeof bytes);
        if (n == 1) {
            t->encode[cp] = quint8(bytes[0]);
            t->encodeLength[cp] = 1;
        } else if (n == 2) {
            t->encode[cp] = quint16(quint8(bytes[0]) << 8 | quint8(bytes[1]));
            t->encodeLength[cp] = 2;
        }
    }
    // The escapes of undecodable bytes go back to their byte; the escape of a byte that reads
    // as a character would come back as that character, so it stays unencodable.
    for (int b = 0x80; b < 0x100; ++b) {
        if (t->single[b] != kNone)
            continue;
        t->encode[kEscapeBase + b] = quint16(b);
        t->encodeLength[kEscapeBase + b] = 1;
    }
    t->encodeBytes.assign(65536, 0);
    for (int cp = 0; cp < 65536; ++cp)
        t->encodeBytes[cp] = packCode(t->encode[cp], t->encodeLength[cp]);
    for (int b = 0; b < 256; ++b)
        if (t->single[b] != kNone && t->encode[t->single[b]] != b)
            t->otherCodes.emplace_back(t->single[b], packCode(quint16(b), 1));
    for (int code = 0; code < 65536; ++code) {
        const char16_t c = t->pair[code];
        if (c != kNone && t->encode[c] != code)
            t->otherCodes.emplace_back(c, packCode(quint16(code), 2));
    }
    std::sort(t->otherCodes.begin(), t->otherCodes.end());
    return t;
}

const Tables& tables()
{
    static const std::unique_ptr<Tables> instance = buildTables();
    return *instance;
}

// A kept undecodable lead byte reads back joined with a byte behind it that forms a character.
bool joins(const Tables& t, quint8 escaped, quint32 nextPacked)
{
    return t.lead[escaped] && t.pair[escaped << 8 | (nextPacked & 0xFF)] != kNone;
}

// Another code of c whose first byte does not join the escaped byte before it; 0 if none.
quint32 codeNotJoining(const Tables& t, quint8 escaped, char16_t c)
{
    auto it = std::lower_bound(t.otherCodes.begin(), t.otherCodes.end(),
                               std::pair<char16_t, quint32>(c, 0));
    for (; it != t.otherCodes.end() && it->first == c; ++it)
        if (!joins(t, escaped, it->second))
            return it->second;
    return 0;
}

} // namespace

namespace Cp932 {

bool isEscapedByte(QChar c)
{
    return c.unicode() >= kEscapeBase + 0x80 && c.unicode() <= kEscapeBase + 0xFF;
}

Decoded decode(QByteArrayView bytes)
{
    const Tables& t = tables();
    Decoded result;
    result.text.resize(bytes.size());
    char16_t* out = reinterpret_cast<char16_t*>(result.text.data());
    qsizetype o = 0;
    const auto* in = reinterpret_cast<const quint8*>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const quint8 b = in[i];
        if (b < 0x80 && t.single[b] == b) { // the common case first
            out[o++] = b;
            continue;
        }
        if (t.single[b] != kNone) {
            out[o++] = t.single[b];
            continue;
        }
        if (t.lead[b] && i + 1 < n) {
            const char16_t c = t.pair[b << 8 | in[i + 1]];
            if (c != kNone) {
                out[o++] = c;
                ++i;
                continue;
            }
        }
        // Keep the byte, and read whatever follows it afresh.
        out[o++] = char16_t(kEscapeBase + b);
        ++result.invalidBytes;
    }
    result.text.truncate(o);
    return result;
}

Encoded encode(QStringView text)
{
    const Tables& t = tables();
    // Raw table pointers: stores through char* could alias the vectors' own pointers.
    const quint32* const packed = t.encodeBytes.data();
    Encoded result;
    result.bytes.resize(text.size() * 2 + 1);
    char* out = result.bytes.data();
    qsizetype o = 0;
    const char16_t* in = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = in[i];
        quint32 p = packed[c];
        if (Q_UNLIKELY(p == 0)) {
            result.bytes.truncate(o);
            result.badIndex = i;
            return result;
        }
        // A kept byte must not pair with what follows it, or the file would read back as
        // another character: the follower takes its other code, or the text is refused.
        if (Q_UNLIKELY(char16_t(c - (kEscapeBase + 0x80)) < 0x80) && i + 1 < n &&
            packed[in[i + 1]] != 0 && joins(t, quint8(p), packed[in[i + 1]])) {
            const quint32 other = codeNotJoining(t, quint8(p), in[i + 1]);
            if (other == 0) {
                result.bytes.truncate(o);
                result.badIndex = i;
                result.joinsNext = true;
                return result;
            }
            out[o++] = char(p);
            p = other;
            ++i;
        }
        // Always two bytes stored, then kept as many as the character takes: no branch on
        // the length, which flips all the time in Japanese text.
        out[o] = char(p & 0xFF);
        out[o + 1] = char(p >> 8);
        o += p >> 16;
    }
    result.bytes.truncate(o);
    return result;
}

qsizetype byteLength(QStringView text)
{
    const Tables& t = tables();
    qsizetype total = 0;
    const char16_t* in = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = in[i];
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(in[i + 1]))
            ++i; // one character outside the BMP, never encodable
        total += t.encodeLength[c] ? t.encodeLength[c] : 1;
    }
    return total;
}

QString readForm(QString text)
{
    for (QChar& c : text) {
        switch (c.unicode()) {
        case 0x301C: c = QChar(0xFF5E); break;
        case 0x2016: c = QChar(0x2225); break;
        case 0x2212: c = QChar(0xFF0D); break;
        case 0x00A2: c = QChar(0xFFE0); break;
        case 0x00A3: c = QChar(0xFFE1); break;
        case 0x00AC: c = QChar(0xFFE2); break;
        case 0x2014: c = QChar(0x2015); break;
        default: break;
        }
    }
    return text;
}

} // namespace Cp932
