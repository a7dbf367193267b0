#include "core/WidthConversion.h"

#include <array>

namespace {

// Full-width forms of U+FF61..U+FF9F, in order.
constexpr char16_t kKana[] = u"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソ"
                             u"タチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン゛゜";
constexpr char16_t kFirstHalfKana = 0xFF61;
constexpr char16_t kLastHalfKana = 0xFF9F;
constexpr char16_t kVoiced = 0xFF9E;
constexpr char16_t kSemiVoiced = 0xFF9F;
static_assert(std::size(kKana) - 1 == kLastHalfKana - kFirstHalfKana + 1);

bool isAsciiGraphic(char16_t c)
{
    return c >= 0x21 && c <= 0x7E;
}

bool isFullAscii(char16_t c)
{
    return c >= 0xFF01 && c <= 0xFF5E;
}

// The voiced form of a full-width kana, where CP932 has it; 0 if none.
char16_t voiced(char16_t kana)
{
    // カ..チ stand at odd code points with the voiced form behind each; ッ breaks the run.
    if ((kana >= u'カ' && kana <= u'チ' && kana % 2 == u'カ' % 2) ||
        kana == u'ツ' || kana == u'テ' || kana == u'ト' ||
        (kana >= u'ハ' && kana <= u'ホ' && (kana - u'ハ') % 3 == 0))
        return char16_t(kana + 1);
    if (kana == u'ウ')
        return u'ヴ';
    return 0;
}

char16_t semiVoiced(char16_t kana)
{
    if (kana >= u'ハ' && kana <= u'ホ' && (kana - u'ハ') % 3 == 0)
        return char16_t(kana + 2);
    return 0;
}

struct HalfTable
{
    // For each full-width katakana U+30A1..U+30FE: half-width base, and mark (0, ﾞ or ﾟ).
    std::array<char16_t, 0x60> base{};
    std::array<char16_t, 0x60> mark{};
};

const HalfTable& halfTable()
{
    static const HalfTable table = [] {
        HalfTable t;
        const auto put = [&](char16_t full, char16_t half, char16_t mark) {
            if (full >= 0x30A0 && full < 0x3100) {
                t.base[full - 0x30A0] = half;
                t.mark[full - 0x30A0] = mark;
            }
        };
        for (char16_t half = kFirstHalfKana; half <= kLastHalfKana; ++half) {
            const char16_t full = kKana[half - kFirstHalfKana];
            put(full, half, 0);
            if (const char16_t v = voiced(full))
                put(v, half, kVoiced);
            if (const char16_t s = semiVoiced(full))
                put(s, half, kSemiVoiced);
        }
        return t;
    }();
    return table;
}

// Half-width forms of the punctuation outside the katakana block.
char16_t halfPunctuation(char16_t c)
{
    for (char16_t half = kFirstHalfKana; half <= 0xFF65; ++half)
        if (kKana[half - kFirstHalfKana] == c)
            return half;
    if (c == u'゛')
        return kVoiced;
    if (c == u'゜')
        return kSemiVoiced;
    return 0;
}

} // namespace

QString toFullWidth(QStringView text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (isAsciiGraphic(c)) {
            out += QChar(char16_t(c - 0x21 + 0xFF01));
        } else if (c == u' ') {
            out += QChar(u'\u3000');
        } else if (c >= kFirstHalfKana && c <= kLastHalfKana) {
            const char16_t full = kKana[c - kFirstHalfKana];
            const char16_t next = i + 1 < n ? text[i + 1].unicode() : 0;
            char16_t joined = 0;
            if (next == kVoiced)
                joined = voiced(full);
            else if (next == kSemiVoiced)
                joined = semiVoiced(full);
            if (joined) {
                out += QChar(joined);
                ++i;
            } else {
                out += QChar(full);
            }
        } else {
            out += QChar(c);
        }
    }
    return out;
}

QString toHalfWidth(QStringView text)
{
    const HalfTable& t = halfTable();
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (isFullAscii(c)) {
            out += QChar(char16_t(c - 0xFF01 + 0x21));
        } else if (c == u'\u3000') {
            out += QChar(u' ');
        } else if (c >= 0x30A0 && c < 0x3100 && t.base[c - 0x30A0]) {
            out += QChar(t.base[c - 0x30A0]);
            if (t.mark[c - 0x30A0])
                out += QChar(t.mark[c - 0x30A0]);
        } else if (const char16_t p = halfPunctuation(c)) {
            out += QChar(p);
        } else {
            out += ch;
        }
    }
    return out;
}
