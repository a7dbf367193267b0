#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringView>
#include <vector>

struct TextMatch
{
    qsizetype start = 0;  // in the original text
    qsizetype length = 0; // in the original text
};

// Finds a text the way a writer means it: kana and width forgiven (see foldForSearch), matches
// from the left without overlapping, each mapped back to the original text. Linear in the text.
class FoldedFind
{
public:
    explicit FoldedFind(QStringView needle);

    // Also finds the readings migemo gave for the needle (Migemo::query's form); their
    // literals are folded as the text is. False, and nothing added, when there are none or
    // they do not make a valid expression.
    bool addReadings(QStringView readings);

    bool isEmpty() const { return m_needle.isEmpty(); }
    std::vector<TextMatch> matches(QStringView text) const;

private:
    QString m_needle;              // folded
    QRegularExpression m_readings; // the folded needle or the readings
    bool m_hasReadings = false;
};

// Migemo's readings as a regular expression over folded text: operators become alternation,
// non-capturing groups and classes, every other character is folded and escaped, so the
// expression has no quantifier and cannot backtrack without end.
QString readingsPattern(QStringView readings);

// One match a line: "line:column", a tab, the line it starts in; of a line longer than
// LongLine, the LongLine / 4 characters either side of the match. Past ListedFindings matches
// only the first are listed, under a line that says how many there are.
QString findListing(QStringView text, const std::vector<TextMatch>& matches);
inline constexpr qsizetype LongLine = 200;
