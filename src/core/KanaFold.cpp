/*
 * Folds a text one character at a time for searching, noting where a half-width kana and its mark
 * became one character, and uses those notes to map folded positions back.
 */
#include "core/KanaFold.h"

#include "core/HalfWidthKana.h"

namespace {

// Katakana ァ..ヶ and the iteration marks ヽヾ have hiragana twins 0x60 below.
char16_t toHiragana(char16_t c)
{
    // For example, カ at 30AB becomes か at 304B.
    if ((c >= 0x30A1 && c <= 0x30F6) || c == 0x30FD || c == 0x30FE)
        return char16_t(c - 0x60);
    return c;
}

// One character folded; a half-width kana takes the mark behind it when they join, and says so.
char16_t foldAt(QStringView text, qsizetype i, bool& joined)
{
    const char16_t c = text[i].unicode();
    joined = false;
    if (c < 0x3000)
        return c;
    if (c == 0x3000)
        return u' ';
    if (c >= 0xFF01 && c <= 0xFF5E)
        return char16_t(c - 0xFF01 + 0x21);
    if (c >= halfkana::First && c <= halfkana::Last) {
        const char16_t full = halfkana::fullForm(c);
        if (i + 1 < text.size()) {
            const char16_t next = text[i + 1].unicode();
            char16_t withMark = 0;
            if (next == halfkana::VoicedMark)
                withMark = halfkana::voiced(full);
            else if (next == halfkana::SemiVoicedMark)
                withMark = halfkana::semiVoiced(full);
            // Without a joined form the mark stays a character of its own, folded on the next
            // step.
            if (withMark) {
                joined = true;
                return toHiragana(withMark);
            }
        }
        return toHiragana(full);
    }
    return toHiragana(c);
}

} // namespace

qsizetype FoldedText::original(qsizetype folded, std::size_t& hint) const
{
    // A join at the asked position itself is not counted. ｶﾞｷ folds to がき with a join at 0, so 0
    // maps to 0 and 1 maps to 2. The hint does not move back, so a falling position would map too
    // far.
    while (hint < joins.size() && joins[hint] < folded)
        ++hint;
    return folded + qsizetype(hint);
}

FoldedText foldForSearch(QStringView text)
{
    FoldedText out;
    // Folding never lengthens the text, so one resize is enough.
    out.text.resize(text.size());
    QChar* to = out.text.data();
    qsizetype n = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        bool joined;
        to[n] = QChar(foldAt(text, i, joined));
        if (joined) {
            out.joins.push_back(n);
            ++i;
        }
        ++n;
    }
    out.text.truncate(n);
    return out;
}
