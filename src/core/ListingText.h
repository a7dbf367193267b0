#pragma once

#include <QString>
#include <QStringView>

// Appends n in decimal: the listings write a line:column pair for every finding, and
// QString::number allocates a string for each.
void appendNumber(QString& out, qsizetype n);

// The findings a listing hands to a viewer at most. A viewer takes about 100 ns a character,
// so a million findings held the window for seconds; 2,000 lines fill it in a few
// milliseconds and are more than anyone reads: past them, a narrower word or check serves
// better than a longer list.
inline constexpr qsizetype ListedFindings = 2000;

// How many findings a listing of total shows.
inline qsizetype listedOf(qsizetype total)
{
    return total < ListedFindings ? total : ListedFindings;
}

// The first line of a listing cut at ListedFindings: how many there are in all (counted in
// unit, "個" or "件"), ending with CR LF; empty when nothing is cut.
QString cutListingNote(qsizetype total, QStringView unit);
