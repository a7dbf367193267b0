#include "document/EncodingEvidence.h"

namespace EncodingEvidence {

namespace {

// What came before a character, as far as half-width katakana cares.
enum class Before { Start, Blank, Upper, Lower, Wide, Half };

Before asciiKind(quint8 b)
{
    if (b >= 'a' && b <= 'z')
        return Before::Lower;
    if (b >= 'A' && b <= 'Z')
        return Before::Upper;
    return Before::Blank;
}

// The costs of one reading, character by character.
class Scorer
{
public:
    void ascii(quint8 b)
    {
        const Before kind = asciiKind(b);
        endRun(kind);
        m_before = kind;
    }
    void wide(qint64 bits)
    {
        endRun(Before::Wide);
        m_cost += bits;
        m_before = Before::Wide;
    }
    // Half-width katakana and its punctuation (｡｢｣､･).
    void halfWidth()
    {
        if (m_before == Before::Half) {
            m_cost += 6;
            ++m_run;
            return;
        }
        // Old files write whole lines in half-width, or words after a space or an upper-case
        // abbreviation ("PCｿﾌﾄ"); right behind a lower-case letter it is another encoding's
        // accented letter.
        switch (m_before) {
        case Before::Lower: m_cost += 15; break;
        case Before::Upper:
        case Before::Wide: m_cost += 10; break;
        default: m_cost += 9; break;
        }
        m_runAfter = m_before;
        m_run = 1;
        m_before = Before::Half;
    }
    qint64 total()
    {
        endRun(Before::Start);
        m_before = Before::Start;
        return m_cost;
    }

private:
    void endRun(Before next)
    {
        if (m_before != Before::Half)
            return;
        if (next == Before::Lower)
            m_cost += 4;
        // One half-width character between two kanji: UTF-8's continuation bytes look so.
        else if (next == Before::Wide && m_run == 1 && m_runAfter == Before::Wide)
            m_cost += 6;
    }

    qint64 m_cost = 0;
    Before m_before = Before::Start;
    Before m_runAfter = Before::Start;
    int m_run = 0;
};

// Costs shared by every reading, by what the character is in JIS X 0208 terms.
constexpr qint64 kHiragana = 6;
constexpr qint64 kKatakana = 8;
constexpr qint64 kCommonSymbol = 7; // 、。「」・ー and the like
constexpr qint64 kOtherSymbol = 12;
constexpr qint64 kFullWidthAlnum = 11;
constexpr qint64 kGreekCyrillic = 16;
constexpr qint64 kBoxDrawing = 14;
constexpr qint64 kLevel1Kanji = 12;
constexpr qint64 kLevel2Kanji = 16;
constexpr qint64 kKanjiUnknownLevel = 13;
constexpr qint64 kNecSpecial = 15; // ①Ⅰ㈱
constexpr qint64 kExtensionKanji = 18;
constexpr qint64 kUserDefined = 22;

qint64 cp932PairCost(quint8 lead, quint8 trail)
{
    switch (lead) {
    case 0x81: return trail <= 0xAC ? kCommonSymbol : kOtherSymbol;
    case 0x82: return trail >= 0x9F ? kHiragana : kFullWidthAlnum;
    case 0x83: return trail <= 0x96 ? kKatakana : kGreekCyrillic;
    case 0x84: return trail >= 0x9F ? kBoxDrawing : kGreekCyrillic;
    case 0x87: return kNecSpecial;
    default: break;
    }
    if (lead >= 0x88 && lead <= 0x98)
        return lead < 0x98 || trail <= 0x72 ? kLevel1Kanji : kLevel2Kanji;
    if ((lead >= 0x99 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xEA))
        return kLevel2Kanji;
    if (lead >= 0xF0 && lead <= 0xF9)
        return kUserDefined;
    return kExtensionKanji;
}

// Row and cell of JIS X 0208 from EUC-JP's pair.
qint64 jisRowCost(int row, int cell)
{
    switch (row) {
    case 1: return cell <= 60 ? kCommonSymbol : kOtherSymbol;
    case 2: return kOtherSymbol;
    case 3: return kFullWidthAlnum;
    case 4: return kHiragana;
    case 5: return kKatakana;
    case 6:
    case 7: return kGreekCyrillic;
    case 8: return kBoxDrawing;
    case 13: return kNecSpecial;
    default: break;
    }
    if (row >= 16 && row <= 47)
        return row < 47 || cell <= 51 ? kLevel1Kanji : kLevel2Kanji;
    if (row >= 48 && row <= 84)
        return kLevel2Kanji;
    if (row >= 89 && row <= 92)
        return kExtensionKanji;
    return kUserDefined;
}

// A code point of a UTF-8 file: Japanese as above, and what other files hold beside it.
qint64 codePointCost(char32_t c)
{
    if (c >= 0x3040 && c <= 0x309F)
        return kHiragana;
    if (c >= 0x30A0 && c <= 0x30FF)
        return kKatakana;
    if (c >= 0x3000 && c <= 0x303F)
        return kCommonSymbol;
    if (c >= 0x4E00 && c <= 0x9FFF)
        return kKanjiUnknownLevel;
    if (c >= 0xFF01 && c <= 0xFF5E)
        return kFullWidthAlnum;
    if (c >= 0x00C0 && c <= 0x00FF)
        return 8; // Latin-1's accented letters: western European text
    if (c >= 0x2010 && c <= 0x206F)
        return 8; // dashes, curly quotes, ellipsis
    if (c >= 0x00A0 && c <= 0x00BF)
        return 10;
    if (c >= 0x2070 && c <= 0x2BFF)
        return 10; // arrows, maths, shapes
    if (c >= 0xAC00 && c <= 0xD7AF)
        return 12; // Hangul
    if (c >= 0x1F000 && c <= 0x1FAFF)
        return 12; // emoji
    if (c >= 0x0100 && c <= 0x04FF)
        return 14; // more Latin, Greek, Cyrillic: what half-width pairs read as in UTF-8
    if ((c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF) || c >= 0x20000)
        return kLevel2Kanji;
    if (c >= 0xFFE0 && c <= 0xFFEF)
        return kOtherSymbol;
    if (c >= 0xE000 && c <= 0xF8FF)
        return kUserDefined;
    if (c >= 0x0080 && c <= 0x009F)
        return 24; // C1 controls
    return 16;
}

} // namespace

qint64 cp932Cost(QByteArrayView bytes)
{
    Scorer scorer;
    const auto* p = reinterpret_cast<const quint8*>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const quint8 b = p[i];
        if (b >= 0xA1 && b <= 0xDF) {
            scorer.halfWidth();
        } else if (((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) && i + 1 < n) {
            scorer.wide(cp932PairCost(b, p[i + 1]));
            ++i;
        } else {
            scorer.ascii(b);
        }
    }
    return scorer.total();
}

qint64 utf8Cost(QByteArrayView bytes)
{
    Scorer scorer;
    const auto* p = reinterpret_cast<const quint8*>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const quint8 b = p[i];
        if (b < 0x80) {
            scorer.ascii(b);
            ++i;
            continue;
        }
        const int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        char32_t c = b & (0x7F >> length);
        for (int k = 1; k < length && i + k < n; ++k)
            c = (c << 6) | (p[i + k] & 0x3F);
        i += length;
        if (c == 0xFEFF && i == length)
            continue; // the byte-order mark
        if (c >= 0xFF61 && c <= 0xFF9F)
            scorer.halfWidth();
        else
            scorer.wide(codePointCost(c));
    }
    return scorer.total();
}

qint64 eucJpCost(QByteArrayView bytes)
{
    Scorer scorer;
    const auto* p = reinterpret_cast<const quint8*>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const quint8 b = p[i];
        if (b == 0x8E) {
            scorer.halfWidth();
            ++i;
        } else if (b == 0x8F) {
            scorer.wide(kExtensionKanji); // JIS X 0212
            i += 2;
        } else if (b >= 0xA1 && i + 1 < n) {
            scorer.wide(jisRowCost(b - 0xA0, p[i + 1] - 0xA0));
            ++i;
        } else {
            scorer.ascii(b);
        }
    }
    return scorer.total();
}

} // namespace EncodingEvidence
