#pragma once

#include "document/JournalFiles.h"
#include "document/JournalFormat.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

class RichEdit;

// A journal left by a run that ended without a confirmed quit, locked now by this run.
struct LeftJournal
{
    std::unique_ptr<JournalLock> lock;
    JournalContents contents; // whole, or a summary of them
    bool summary = false;
    QByteArray bytes; // with a summary: the journal as read, for wholeContents
};

// The journals in folder that no running instance holds, the latest change first. Journals
// that hold nothing to restore (no base yet) are removed. A summary is all the restore
// question needs: a journal of a large document is read whole later, off the window.
std::vector<LeftJournal> takeLeftJournals(const QString& folder,
                                          journal::Reading reading = journal::Reading::Whole);
// left's whole contents, read from its bytes where it holds a summary. Throws PlatformError
// when they no longer read (they did, as the summary).
JournalContents wholeContents(const LeftJournal& left);

// The question asked about a left journal: its document's name, the time of its last change
// (local time), why the run left it when it said so, and what each answer does.
QString restoreQuestion(const JournalContents& contents);

// Where a restore starts: the bytes the journal's changes start from (its copy of them, or the
// file, checked against their hash), how they are decoded, and the first change to apply on
// them; or no bytes when the journal holds its text.
struct JournalBase
{
    std::optional<QByteArray> fileBytes;
    qint64 encoding = 0; // as JournalFileRef::encoding
    bool formatted = false; // RTF: its formats are kept by applying edits in the editor
    qsizetype firstEdit = 0;
};
// copyPath: the journal's copy of its base file. Throws PlatformError when neither that copy
// nor the file holds the bytes the journal starts from.
JournalBase readJournalBase(const JournalContents& contents, const QString& copyPath);
// Puts base's bytes into edit, decoded as they were when loaded.
void loadJournalBase(RichEdit& edit, const JournalBase& base);
// The changes from base.firstEdit on, onto the base already in edit; then the caret and the
// modified flag. Throws PlatformError when a change does not fit the text.
void applyJournal(RichEdit& edit, const JournalContents& contents, const JournalBase& base);

// The journal's document rebuilt off the editor, on any thread: its text in the editor's form
// ("\r\n" breaks, as RichEdit::text gives it) with every change applied. An RTF base gives no
// text: its bytes stay in base.fileBytes, to go into the editor and take the changes there,
// which keeps its formats. Throws PlatformError as readJournalBase does, or when a change does
// not fit the text.
struct RebuiltJournal
{
    JournalBase base;
    std::optional<QString> text;
};
RebuiltJournal rebuildJournal(const JournalContents& contents, const QString& copyPath);

// text as the editor holds it once put in: every line break it knows (CR LF, LF, CR, the
// paragraph separator, the frame marks) as "\r\n".
QString editorForm(QString text);

// Whether a restore of contents (whole or a summary) should go in steps: its base has at least
// threshold bytes, or it has more changes than are quickly applied in the editor one by one.
bool journalRestoresInSteps(const JournalContents& contents, qint64 threshold);

// Puts the journal's document into edit: the base, then every change, the caret, modified.
// Throws PlatformError when the file it starts from is gone or has changed since; edit may
// then hold part of it.
void restoreJournal(RichEdit& edit, const JournalContents& contents, const QString& copyPath);
