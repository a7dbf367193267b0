/*
 * Turns a line of a listing back into a span of the document. listedPlace() reads the line and
 * column, textLine() fetches a line of a text by its number, and listedFinding() works out offset
 * and length within the document's line by the kind of listing. The text last looked for is kept
 * in one string for the whole process, so that matches can be searched again.
 */
#include "core/ListingFollow.h"

#include "core/FoldedFind.h"
#include "core/StyleCheck.h"

#include <algorithm>

namespace {

// Digits from at on, as a number; none when there are none or too many.
std::optional<qsizetype> numberAt(QStringView s, qsizetype& at)
{
    // Twelve digits at most keep n below 10^12; a digit left over after them, or a non-ASCII digit
    // right after the number, makes the whole reading fail.
    const qsizetype from = at;
    qsizetype n = 0;
    while (at < s.size() && s[at] >= u'0' && s[at] <= u'9' && at - from < 12)
        n = n * 10 + (s[at++].unicode() - u'0');
    if (at == from || (at < s.size() && s[at].isDigit()))
        return std::nullopt;
    return n;
}

// Undoes the column count: in a line of a, a surrogate pair and b, column 3 gives offset 3. A
// column past the end gives the line's length.
qsizetype columnOffset(QStringView line, qsizetype column)
{
    qsizetype at = 0;
    for (qsizetype c = 1; c < column && at < line.size(); ++c)
        at += (line[at].isHighSurrogate() && at + 1 < line.size() && line[at + 1].isLowSurrogate())
                  ? 2
                  : 1;
    return at;
}

} // namespace

std::optional<ListedPlace> listedPlace(QStringView listingLine)
{
    qsizetype at = 0;
    const std::optional<qsizetype> line = numberAt(listingLine, at);
    if (!line || at >= listingLine.size() || listingLine[at] != u':')
        return std::nullopt;
    ++at;
    const std::optional<qsizetype> column = numberAt(listingLine, at);
    // Zero is refused because both count from 1; whatever follows the column is not looked at.
    if (!column || *line < 1 || *column < 1)
        return std::nullopt;
    return ListedPlace{*line, *column};
}

LineSpan listedFinding(Listing kind, QStringView needle, QStringView listingLine,
                       QStringView documentLine, qsizetype column)
{
    const qsizetype start = columnOffset(documentLine, column);
    LineSpan span{start, 0};
    // The line may have become shorter since the listing was made; the length then stays 0.
    if (start >= documentLine.size())
        return span;
    switch (kind) {
    case Listing::Characters:
        span.length = documentLine[start].isHighSurrogate() && start + 1 < documentLine.size() &&
                              documentLine[start + 1].isLowSurrogate()
                          ? 2
                          : 1;
        break;
    case Listing::Matches: {
        // Found again in the line alone: a match never reaches past its line.
        const std::vector<TextMatch> matches = FoldedFind(needle).matches(documentLine);
        const auto m = std::find_if(matches.begin(), matches.end(),
                                    [&](const TextMatch& t) { return t.start == start; });
        if (m != matches.end())
            span.length = m->length;
        break;
    }
    case Listing::Style:
        span.length = styleFindingLength(listingLine, documentLine, start);
        break;
    }
    return span;
}

QStringView textLine(QStringView text, qsizetype line, qsizetype* start)
{
    // One walk to the line: following a line is one action of the user's, not a keystroke.
    qsizetype from = 0;
    for (qsizetype n = 1; n < line; ++n) {
        qsizetype end = from;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        if (end >= text.size())
            break; // past the end: the last line
        from =
            end + (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1);
    }
    if (start)
        *start = from;
    return lineAt(text, from);
}

namespace {
QString& findText()
{
    static QString text;
    return text;
}
} // namespace

void rememberFindText(const QString& needle)
{
    findText() = needle;
}

const QString& rememberedFindText()
{
    return findText();
}

QStringView lineAt(QStringView text, qsizetype pos)
{
    // A position outside the text is pulled to its nearer end.
    pos = std::clamp<qsizetype>(pos, 0, text.size());
    qsizetype from = pos;
    while (from > 0 && text[from - 1] != u'\n' && text[from - 1] != u'\r')
        --from;
    qsizetype to = pos;
    while (to < text.size() && text[to] != u'\n' && text[to] != u'\r')
        ++to;
    return text.sliced(from, to - from);
}
