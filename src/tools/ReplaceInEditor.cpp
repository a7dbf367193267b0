#include "tools/ReplaceInEditor.h"

#include "platform/RichEdit.h"
#include "tools/ReplaceAll.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace {

// Whether the lines holding the document positions from..to use one character format and one
// line format: then a single insertion gives all of it the format each match would get.
bool oneFormat(const QTextDocument& doc, int from, int to)
{
    // Every format the document has ever used: with one of each kind, looking at the lines
    // (a quarter of a second for 20 MB) can be skipped.
    const QList<QTextFormat> all = doc.allFormats();
    if (std::count_if(all.begin(), all.end(),
                      [](const QTextFormat& f) { return f.isCharFormat(); }) == 1 &&
        std::count_if(all.begin(), all.end(),
                      [](const QTextFormat& f) { return f.isBlockFormat(); }) == 1)
        return true;
    QTextBlock b = doc.findBlock(from);
    const QTextBlock last = doc.findBlock(to);
    const int charFormat = b.charFormatIndex();
    const int blockFormat = b.blockFormatIndex();
    for (; b.isValid(); b = b.next()) {
        if (b.charFormatIndex() != charFormat || b.blockFormatIndex() != blockFormat)
            return false;
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormatIndex() != charFormat)
                return false;
        if (b == last)
            break;
    }
    return true;
}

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

    QTextDocument* doc = edit.document();
    QTextCursor c(doc);
    const auto replace = [&](qsizetype position) {
        c.setPosition(int(position));
        c.setPosition(int(position + searchLength), QTextCursor::KeepAnchor);
        c.insertText(replacement);
    };
    doc->setUndoRedoEnabled(false);
    c.beginEditBlock();
    // Every match made earlier lies left of match i, but for the first one made when i is
    // left of it: i earlier shifts in both cases.
    replace(positions[result.firstMade]);
    for (qsizetype i = 0; i < positions.size(); ++i)
        if (i != result.firstMade)
            replace(positions[i] + i * shift);
    c.endEditBlock();
    doc->setUndoRedoEnabled(true);
    edit.setModified(true);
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
        const int from = edit.toDocumentPosition(result.changeStart);
        const int to = edit.toDocumentPosition(result.changeStart + result.changeLength);
        // Rewriting the stretch costs about as much per line in it as replacing costs per
        // match: few matches far apart are cheaper one by one (the result is the same).
        const qsizetype lines =
            QStringView(edit.text()).mid(result.changeStart, result.changeLength).count(u'\n');
        if (result.matches.size() >= lines && oneFormat(*edit.document(), from, to)) {
            edit.setSelection(result.changeStart, result.changeLength);
            edit.replaceSelection(result.changeText);
        } else {
            replaceEach(edit, result, search, replacement);
        }
    }
    edit.setSelection(result.selStart, result.selLength);
}
