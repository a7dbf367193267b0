/*
 * Works out a replace-all on a plain string, without touching an editor. Without a match behind
 * the selection replaceAll changes nothing, even if earlier matches exist. Otherwise that match
 * bounds the search to its left and starts the one to its right, and all matches merge into one
 * changed span that appliedTo can splice in.
 */
#include "tools/ReplaceAll.h"

#include <QList>
#include <QStringMatcher>
#include <algorithm>

qsizetype findForward(const QString& text, qsizetype selStart, qsizetype selLength,
                      const QString& search)
{
    // indexOf finds an empty string at any position, and collectMatches would then step by 0 for
    // ever.
    if (search.isEmpty())
        return -1;
    return text.indexOf(search, std::max<qsizetype>(0, selStart + selLength));
}

QString ReplaceAllResult::appliedTo(const QString& text) const
{
    return text.left(changeStart) + changeText + text.mid(changeStart + changeLength);
}

namespace {

// Non-overlapping matches, left to right, lying wholly within [from, to).
void collectMatches(const QString& text, const QStringMatcher& matcher, qsizetype from,
                    qsizetype to, QList<qsizetype>& out)
{
    // With "aa" in "aaaa" and to = 3 only 0 is taken, since the match at 2 would end at 4.
    const qsizetype n = matcher.pattern().size();
    for (qsizetype at = matcher.indexIn(text, from); at >= 0 && at + n <= to;
         at = matcher.indexIn(text, at + n))
        out.append(at);
}

} // namespace

ReplaceAllResult replaceAll(const QString& text, qsizetype selStart, qsizetype selLength,
                            const QString& search, const QString& replacement)
{
    ReplaceAllResult result;
    result.selStart = selStart;
    result.selLength = selLength;
    const qsizetype first = findForward(text, selStart, selLength, search);
    if (first < 0)
        return result;

    const QStringMatcher matcher(search, Qt::CaseSensitive);
    const qsizetype n = search.size();
    QList<qsizetype>& matches = result.matches;
    collectMatches(text, matcher, selStart + 1, first, matches);
    const qsizetype leftCount = matches.size();
    // Left matches end by first and later ones begin behind it, so the list stays sorted and this
    // index holds.
    result.firstMade = leftCount;
    matches.append(first);
    collectMatches(text, matcher, first + n, text.size(), matches);

    result.count = matches.size();
    result.changeStart = matches.front();
    result.changeLength = matches.back() + n - matches.front();
    QString& out = result.changeText;
    // With "aXaXa", "aX" selected and "a" replaced by "bb", the matches are 2 and 4: the span of 3
    // grows by 2 * (2 - 1) to "bbXbb", and the caret lands at 2 + 5 = 7.
    out.reserve(result.changeLength + result.count * (replacement.size() - n));
    // Where the match replaced last ends up: behind the matches after the first one found,
    // or, if there are none, behind those inside the old selection.
    const qsizetype lastIndex = matches.size() > leftCount + 1 ? matches.size() - 1
                                : leftCount > 0                ? leftCount - 1
                                                               : leftCount;
    qsizetype copied = result.changeStart;
    for (qsizetype i = 0; i < matches.size(); ++i) {
        out.append(QStringView(text).mid(copied, matches[i] - copied));
        out.append(replacement);
        if (i == lastIndex)
            result.selStart = result.changeStart + out.size();
        copied = matches[i] + n;
    }
    result.selLength = 0;
    return result;
}
