#pragma once

#include <QList>
#include <QString>

// One change of the document in editor positions (a line break counts 2, as "\r\n"): removed
// characters from position on were replaced by inserted.
struct JournalEdit
{
    qsizetype position = 0;
    qsizetype removed = 0;
    QString inserted;

    bool operator==(const JournalEdit&) const = default;
};

// Appends e to edits, folded into the last edit when the two touch, as typing, deleting and
// retyping at one place do: the list then gives the same text with far fewer steps.
void appendJournalEdit(QList<JournalEdit>& edits, JournalEdit e);

// Applies e to text ("\r\n" breaks); false, text unchanged, when e does not fit in it.
bool applyJournalEdit(QString& text, const JournalEdit& e);

// Applies edits from the first one on to text ("\r\n" breaks) in one pass over the text, with
// each edit costing about its own length however large the text: how a journal of many edits
// is restored. False when an edit does not fit in the text as it then is (text then holds
// part of them).
bool applyJournalEdits(QString& text, const QList<JournalEdit>& edits, qsizetype first = 0);
