#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// Following a line of a listing of findings back to the finding in the document. The listings
// of check_sjis>>, find= and check_style>> start each line with "line:column" (both from 1, a
// surrogate pair one column); what follows tells the finding's extent where the kind needs it.
enum class Listing {
    Characters, // check_sjis>>: the character at the place
    Matches,    // find=: the match of the text looked for that starts there
    Style,      // check_style>>: the finding of the rule the line names
};

struct ListedPlace
{
    qsizetype line = 1;
    qsizetype column = 1;
};

// The place a listing line starts with; none when it does not start with "line:column".
std::optional<ListedPlace> listedPlace(QStringView listingLine);

// The finding the listing line names within documentLine (the document's line at its place):
// start (UTF-16 offset in the line) and length, 0 when there is nothing to select there now.
// needle: what find= looked for, for Listing::Matches.
struct LineSpan
{
    qsizetype start = 0;
    qsizetype length = 0;
};
LineSpan listedFinding(Listing kind, QStringView needle, QStringView listingLine,
                       QStringView documentLine, qsizetype column);

// Line `line` (from 1; the last one when past the end) of a text, without its break, and the
// position where it starts.
QStringView textLine(QStringView text, qsizetype line, qsizetype* start);

// What the last find= looked for, kept for its listing: a followed line finds its match again.
void rememberFindText(const QString& needle);
const QString& rememberedFindText();

// The line of text holding position pos (CR LF, LF or a lone CR end a line), without its break.
QStringView lineAt(QStringView text, qsizetype pos);
