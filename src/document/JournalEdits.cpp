#include "document/JournalEdits.h"

#include <algorithm>

namespace {
constexpr qsizetype kMaxFolded = 4096;
} // namespace

void appendJournalEdit(QList<JournalEdit>& edits, JournalEdit e)
{
    if (e.removed == 0 && e.inserted.isEmpty())
        return;
    if (edits.isEmpty()) {
        edits.append(std::move(e));
        return;
    }
    JournalEdit& last = edits.last();
    const qsizetype newEnd = last.position + last.inserted.size();
    // Apart: the second change reaches neither into nor up to the first one's new text.
    if (e.position > newEnd || e.position + e.removed < last.position) {
        edits.append(std::move(e));
        return;
    }
    // Typing on and deleting back at the end of what was typed: no copy of the typed text.
    if (e.position == newEnd && e.removed == 0) {
        last.inserted += e.inserted;
        return;
    }
    if (e.inserted.isEmpty() && e.position + e.removed == newEnd && e.position >= last.position) {
        last.inserted.chop(e.removed);
    } else if (last.inserted.size() > kMaxFolded) {
        // Folding copies the first text: past this size a change goes on its own.
        edits.append(std::move(e));
        return;
    } else {
        // Whatever the second change removes outside the first one's new text was old text:
        // the merged change removes it too, and what stays of the first one's text surrounds
        // the second one's.
        const qsizetype start = std::min(last.position, e.position);
        const qsizetype end = std::max(newEnd, e.position + e.removed);
        const qsizetype before = std::max<qsizetype>(0, e.position - last.position);
        const qsizetype after =
            std::min(last.inserted.size(), std::max<qsizetype>(0, e.position + e.removed - last.position));
        QString inserted = last.inserted.left(before) + e.inserted + last.inserted.mid(after);
        last.removed = end - (last.inserted.size() - last.removed) - start;
        last.position = start;
        last.inserted = std::move(inserted);
    }
    if (last.removed == 0 && last.inserted.isEmpty())
        edits.removeLast();
}

bool applyJournalEdit(QString& text, const JournalEdit& e)
{
    if (e.position < 0 || e.removed < 0 || e.position + e.removed > text.size())
        return false;
    text.replace(e.position, e.removed, e.inserted);
    return true;
}
