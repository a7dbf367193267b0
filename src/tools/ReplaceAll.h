#pragma once

#include <QList>
#include <QString>

// Search and replace over one snapshot of the document. Texts use CR LF breaks, so every
// index is an editor position. An empty search text never matches.

// The first match at or after the end of the selection; -1 when there is none.
qsizetype findForward(const QString& text, qsizetype selStart, qsizetype selLength,
                      const QString& search);

// What replace-all does to the document, as one change.
struct ReplaceAllResult
{
    qsizetype count = 0;       // matches replaced
    qsizetype changeStart = 0; // the span of the old text that changes ...
    qsizetype changeLength = 0;
    QString changeText;     // ... and what takes its place
    qsizetype selStart = 0; // the selection afterwards, in the new text
    qsizetype selLength = 0;
    // Where the replaced matches start in the old text, left to right; the one at firstMade
    // (the first behind the selection) is replaced before all others.
    QList<qsizetype> matches;
    qsizetype firstMade = 0;

    QString appliedTo(const QString& text) const;
};

// The first match behind the selection is replaced; when there is one, the matches from the
// selection start + 1 on are replaced too, left to right, each search going on behind the
// previous match, so inserted text is never searched again. The caret ends behind the
// replacement made last (the first match behind the selection is made first). Without any
// match the selection stays. Runs in time linear in the text.
ReplaceAllResult replaceAll(const QString& text, qsizetype selStart, qsizetype selLength,
                            const QString& search, const QString& replacement);
