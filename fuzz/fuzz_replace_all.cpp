/*
 * Checks replaceAll against a slow reference loop on the same small input and stops if the text,
 * the selection or the count differ. The first four bytes of the input choose the selection and
 * the lengths of the two strings; the search string, the replacement and the text follow in that
 * order, drawn from a five-letter alphabet.
 */
#include "FuzzCheck.h"
#include "tools/ReplaceAll.h"

#include <QList>

#include <cstdint>
#include <cstdlib>

namespace {

struct Outcome
{
    QString text;
    qsizetype selStart = 0;
    qsizetype selLength = 0;
    qsizetype count = 0;
};

// Replace-all spelled out over the original text: the first match behind the selection, then
// the matches from the selection start + 1 on, each looked for by comparing at every position
// behind the previous one. The caret goes behind the replacement made last.
Outcome plainLoop(const QString& text, qsizetype selStart, qsizetype selLength,
                  const QString& search, const QString& replacement)
{
    const qsizetype n = search.size();
    // An empty search matches nowhere, so firstFrom gives -1 and the outcome is the untouched
    // input with count 0.
    auto matchesAt = [&](qsizetype i) { return n > 0 && QStringView(text).mid(i, n) == search; };
    auto firstFrom = [&](qsizetype i) {
        for (; i + n <= text.size(); ++i)
            if (matchesAt(i))
                return i;
        return qsizetype(-1);
    };
    Outcome o{text, selStart, selLength, 0};
    const qsizetype first = firstFrom(selStart + selLength);
    if (first < 0)
        return o;
    QList<qsizetype> left, right;
    // A left match must end at or before first, so the two never overlap.
    for (qsizetype i = selStart + 1; i + n <= first;)
        if (matchesAt(i)) {
            left.append(i);
            i += n;
        } else {
            ++i;
        }
    for (qsizetype i = firstFrom(first + n); i >= 0; i = firstFrom(i + n))
        right.append(i);
    QList<qsizetype> all = left;
    all.append(first);
    all.append(right);
    // Left matches count as made after first, so the caret can land mid-text. In "abab" with
    // selection 0, 2, search "b" and replacement "xx", first is 3 and left is [1]; last is 1, the
    // text becomes "axxaxx" and selStart is 3.
    const qsizetype last = !right.isEmpty() ? right.back() : !left.isEmpty() ? left.back() : first;
    QString out;
    qsizetype copied = 0;
    for (qsizetype at : all) {
        out += QStringView(text).mid(copied, at - copied);
        out += replacement;
        if (at == last)
            o.selStart = out.size();
        copied = at + n;
    }
    out += QStringView(text).mid(copied);
    o.text = out;
    o.selLength = 0;
    o.count = all.size();
    return o;
}

// A small alphabet with line breaks, so matches are frequent.
QString textFrom(const uint8_t* data, size_t size)
{
    static const char16_t letters[] = {u'a', u'b', u'\r', u'\n', u'あ'};
    QString s;
    for (size_t i = 0; i < size; ++i)
        s += QChar(letters[data[i] % std::size(letters)]);
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4 || size > 200)
        return 0;
    const size_t searchSize = data[2] % 4, replacementSize = data[3] % 5;
    // The lengths are unsigned: without this check the subtraction for the text's size would wrap
    // around.
    if (size < 4 + searchSize + replacementSize)
        return 0;
    const QString search = textFrom(data + 4, searchSize);
    const QString replacement = textFrom(data + 4 + searchSize, replacementSize);
    const QString text = textFrom(data + 4 + searchSize + replacementSize,
                                  size - 4 - searchSize - replacementSize);
    // The + 1 allows a start at the very end and keeps the divisor above zero for an empty text.
    const qsizetype selStart = data[0] % (text.size() + 1);
    const qsizetype selLength = data[1] % (text.size() - selStart + 1);

    const ReplaceAllResult fast = replaceAll(text, selStart, selLength, search, replacement);
    const Outcome plain =
        plainLoop(text, selStart, selLength, search, replacement);
    FUZZ_CHECK(fast.appliedTo(text) == plain.text);
    FUZZ_CHECK(fast.selStart == plain.selStart && fast.selLength == plain.selLength);
    FUZZ_CHECK(fast.count == plain.count);
    return 0;
}
