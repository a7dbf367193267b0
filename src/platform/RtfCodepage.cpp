/*
 * Turns runs of 8-bit text into QString, handing CP932 to its own codec and other code pages to
 * iconv. Descriptors are opened on first use, kept per code page until the destructor, and reset
 * before each run because they carry conversion state from call to call. For the same reason one
 * decoder must not be used from two threads at once.
 */
#include "platform/RtfCodepage.h"

#include "platform/Cp932.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <vector>

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

QByteArray iconvName(int codepage)
{
    switch (codepage) {
    case 10000:
        return "MACINTOSH";
    case 1361:
        return "JOHAB";
    default:
        return "CP" + QByteArray::number(codepage);
    }
}

} // namespace

RtfDecoder::~RtfDecoder()
{
    for (const auto& [codepage, cd] : m_converters)
        if (cd)
            iconv_close(static_cast<iconv_t>(cd));
}

int RtfDecoder::codepageForCharset(int charset, int documentCodepage)
{
    switch (charset) {
    case 0: // ANSI
    case 2: // symbol fonts have no code page of their own
        return 1252;
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 130:
        return 1361;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 255:
        return 437;
    // Charset 1, for one, ends here and takes the document's page.
    default:
        return documentCodepage;
    }
}

void* RtfDecoder::converter(int codepage)
{
    const auto found = m_converters.find(codepage);
    if (found != m_converters.end())
        return found->second;
    // Naming the byte order keeps iconv from writing a byte order mark ahead of the text.
    iconv_t cd =
        codepage > 0 ? iconv_open("UTF-16LE", iconvName(codepage).constData()) : kNoConverter;
    void* stored = cd == kNoConverter ? nullptr : static_cast<void*>(cd);
    // A failure is stored too, as nullptr, so a page that iconv lacks is tried once and not again
    // for each run.
    m_converters.emplace(codepage, stored);
    return stored;
}

QString RtfDecoder::decode(QByteArrayView bytes, int codepage, qsizetype* invalidBytes)
{
    if (bytes.isEmpty())
        return {};
    if (codepage == 932) {
        Cp932::Decoded decoded = Cp932::decode(bytes);
        if (invalidBytes)
            *invalidBytes += decoded.invalidBytes;
        return std::move(decoded.text);
    }
    void* handle = converter(codepage);
    if (!handle) // a code page this system cannot convert: Latin-1 at least keeps ASCII right
        return QString::fromLatin1(bytes);
    auto cd = static_cast<iconv_t>(handle);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // No code page needs more than two UTF-16 units per byte.
    std::vector<char16_t> out(size_t(bytes.size()) * 2 + 2);
    char* src = const_cast<char*>(bytes.data());
    size_t inLeft = size_t(bytes.size());
    char* dst = reinterpret_cast<char*>(out.data());
    size_t outLeft = out.size() * sizeof(char16_t);
    // iconv moves src and dst past what it converted before it fails, so each round resumes at the
    // offending byte. One undefined byte between A and B gives A, U+FFFD, B.
    while (inLeft > 0) {
        if (iconv(cd, &src, &inLeft, &dst, &outLeft) != size_t(-1))
            break;
        if (errno == E2BIG || outLeft < sizeof(char16_t))
            break; // cannot happen with the room given; stop rather than loop
        // An undefined or cut-off sequence: one replacement character per byte.
        const char16_t replacement = 0xFFFD;
        std::memcpy(dst, &replacement, sizeof replacement);
        dst += sizeof replacement;
        outLeft -= sizeof replacement;
        ++src;
        --inLeft;
        // Drops any state left by the failed sequence, so that it cannot affect the bytes after
        // it.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv(cd, nullptr, nullptr, &dst, &outLeft); // a page that combines characters holds the last
    // dst stands just past the last unit written, so the difference leaves out the unused room.
    const auto units = (reinterpret_cast<char16_t*>(dst) - out.data());
    return QString(reinterpret_cast<const QChar*>(out.data()), units);
}
