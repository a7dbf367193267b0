/*
 * Converts text between widths while copying Aozora notation through as it stands. Both public
 * functions give outsideNotation a converter; it cuts the text at the parser's anchors and appends
 * converted and untouched pieces in turn to one string. Widening asks halfkana directly, and
 * narrowing uses a table built by running the same functions backwards, so the two directions
 * share one mapping.
 */
#include "core/WidthConversion.h"

#include "core/HalfWidthKana.h"
#include "text/AozoraText.h"

#include <array>

namespace {

bool isAsciiGraphic(char16_t c)
{
    return c >= 0x21 && c <= 0x7E;
}

bool isFullAscii(char16_t c)
{
    return c >= 0xFF01 && c <= 0xFF5E;
}

// Indexed by the code less 0x30A0: ガ (U+30AC) is at 0x0C with base ｶ and mark ﾞ. A base of 0 means
// that the table has no half-width form.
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
            // Some full forms, such as 。 (U+3002), lie outside the katakana block and would index
            // past the arrays; halfPunctuation covers those.
            if (full >= 0x30A0 && full < 0x3100) {
                t.base[full - 0x30A0] = half;
                t.mark[full - 0x30A0] = mark;
            }
        };
        for (char16_t half = halfkana::First; half <= halfkana::Last; ++half) {
            const char16_t full = halfkana::fullForm(half);
            put(full, half, 0);
            if (const char16_t v = halfkana::voiced(full))
                put(v, half, halfkana::VoicedMark);
            if (const char16_t s = halfkana::semiVoiced(full))
                put(s, half, halfkana::SemiVoicedMark);
        }
        return t;
    }();
    return table;
}

// Half-width forms of the punctuation outside the katakana block.
char16_t halfPunctuation(char16_t c)
{
    for (char16_t half = halfkana::First; half <= 0xFF65; ++half)
        if (halfkana::fullForm(half) == c)
            return half;
    // The loop ends at 0xFF65, before the two sound marks, so they are matched here.
    if (c == u'゛')
        return halfkana::VoicedMark;
    if (c == u'゜')
        return halfkana::SemiVoicedMark;
    return 0;
}

void appendFullWidth(QStringView text, QString& out)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (isAsciiGraphic(c)) {
            out += QChar(char16_t(c - 0x21 + 0xFF01));
        } else if (c == u' ') {
            out += QChar(u'\u3000');
        } else if (c >= halfkana::First && c <= halfkana::Last) {
            const char16_t full = halfkana::fullForm(c);
            // At the end of the piece next is 0, which is neither mark. A mark beyond a stretch of
            // notation is in another piece and is not joined.
            const char16_t next = i + 1 < n ? text[i + 1].unicode() : 0;
            char16_t joined = 0;
            if (next == halfkana::VoicedMark)
                joined = halfkana::voiced(full);
            else if (next == halfkana::SemiVoicedMark)
                joined = halfkana::semiVoiced(full);
            // For ｶﾞ the joined ガ is written and the mark skipped, or it would appear a second
            // time. Where no joined form exists, the kana is written alone and the mark is
            // converted on the next turn.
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
}

void appendHalfWidth(QStringView text, QString& out)
{
    const HalfTable& t = halfTable();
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
}

// The pieces of the text between its notation, converted; the notation as the parser found it,
// so what reads as notation is exactly what the manuscript view takes for it.
QString outsideNotation(QStringView text, void (*append)(QStringView, QString&))
{
    QString out;
    out.reserve(text.size());
    AozoraLineReader reader;
    reader.read(text);
    qsizetype kept = 0;
    AozoraAnchor before;
    for (const AozoraAnchor& a : reader.parsed().anchors) {
        // Between two anchors plain text and source advance in step, so the notation begins where
        // that stretch ends. For 漢字《かんじ》 with an anchor at text 2, source 7, it begins at 0 + 2:
        // the source from 2 to 7 is copied unchanged and conversion resumes at 7.
        const qsizetype notation = before.source + (a.text - before.text);
        append(text.sliced(kept, notation - kept), out);
        out += text.sliced(notation, a.source - notation);
        kept = a.source;
        before = a;
    }
    // Converts what follows the last anchor, or the whole text when there is none.
    append(text.sliced(kept), out);
    return out;
}

} // namespace

QString toFullWidth(QStringView text)
{
    return outsideNotation(text, appendFullWidth);
}

QString toHalfWidth(QStringView text)
{
    return outsideNotation(text, appendHalfWidth);
}
