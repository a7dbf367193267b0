#include "tools/ReplaceInEditor.h"

#include "platform/RichEdit.h"
#include "tools/ReplaceAll.h"


namespace {

// Document positions count a line break once.
qsizetype documentLength(const QString& s)
{
    return s.size() - s.count(u'\n');
}

// Replace-selection on every match, in the order the loop makes them, as one edit block.
void replaceEach(RichEdit& edit, const ReplaceAllResult& result, const QString& search,
                 const QString& replacement)
{
    const QString& text = edit.text();
    const qsizetype searchLength = documentLength(search);
    const qsizetype shift = documentLength(replacement) - searchLength;
    // Old document positions, from one pass over the breaks.
    QList<qsizetype> positions;
    positions.reserve(result.matches.size());
    qsizetype breaks = 0;
    qsizetype counted = 0;
    for (const qsizetype at : result.matches) {
        breaks += QStringView(text).mid(counted, at - counted).count(u'\n');
        counted = at;
        positions.append(at - breaks);
    }

    // Every match made earlier lies left of match i, but for the first one made when i is
    // left of it: i earlier shifts in both cases.
    QList<qsizetype> order;
    order.reserve(positions.size());
    order.append(positions[result.firstMade]);
    for (qsizetype i = 0; i < positions.size(); ++i)
        if (i != result.firstMade)
            order.append(positions[i] + i * shift);
    edit.replaceEach(order, searchLength, replacement);
}

} // namespace

void applyReplaceAll(RichEdit& edit, const ReplaceAllResult& result, const QString& search,
                     const QString& replacement)
{
    if (result.count == 0)
        return;
    // Replacing a text by itself leaves the document, its undo and its modified flag alone.
    if (QStringView(edit.text()).mid(result.changeStart, result.changeLength) !=
        result.changeText) {
        // Rewriting the stretch costs about as much per line in it as replacing costs per
        // match: few matches far apart are cheaper one by one (the result is the same).
        const qsizetype lines =
            QStringView(edit.text()).mid(result.changeStart, result.changeLength).count(u'\n');
        if (result.matches.size() >= lines && edit.hasOneFormat(result.changeStart, result.changeStart + result.changeLength)) {
            edit.setSelection(result.changeStart, result.changeLength);
            edit.replaceSelection(result.changeText);
        } else {
            replaceEach(edit, result, search, replacement);
        }
    }
    edit.setSelection(result.selStart, result.selLength);
}
