#pragma once

#include "document/JournalFiles.h"
#include "document/JournalFormat.h"

#include <QString>
#include <memory>
#include <vector>

class RichEdit;

// A journal left by a run that ended without a confirmed quit, locked now by this run.
struct LeftJournal
{
    std::unique_ptr<JournalLock> lock;
    JournalContents contents;
};

// The journals in folder that no running instance holds, the latest change first. Journals
// that hold nothing to restore (no base yet) are removed.
std::vector<LeftJournal> takeLeftJournals(const QString& folder);

// The question asked about a left journal: its document's name and the time of its last
// change (local time).
QString restoreQuestion(const JournalContents& contents);

// Puts the journal's document into edit: the base, then every change, the caret, modified.
// Throws PlatformError when the file it starts from is gone or has changed since; edit may
// then hold part of it.
void restoreJournal(RichEdit& edit, const JournalContents& contents);
