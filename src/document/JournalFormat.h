#pragma once

#include "document/JournalEdits.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

// The crash journal's file: a header, then records, each with its length and a checksum, so
// that a record torn by a crash, and everything after it, is told apart and dropped: what is
// read is always the document as it was after some whole record.
//
// The records of one document: its name, its base (a reference to the file it was opened from
// or saved to, with the hash of the bytes it starts from and how they were decoded; or its
// whole text), then its edits and caret positions, and last, when the run let go of it with
// the text unsaved, why. A new base starts over.

// The file a document's text came from, as it was then.
struct JournalFileRef
{
    QString path;
    qint64 size = -1;
    qint64 modifiedNs = 0; // modification time, ns since the epoch
    QByteArray hash;       // SHA-1 of the file's bytes
    // How the bytes were read into the editor: 0 CP932 (or RTF), else a ForeignEncoding.
    qint64 encoding = 0;

    bool operator==(const JournalFileRef&) const = default;
};

// The document was being written to a file: if the write went through, that file holds the
// document as it was then, whatever became of the base.
struct JournalMark
{
    QString path;
    QByteArray hash; // SHA-1 of the bytes written

    bool operator==(const JournalMark&) const = default;
};

// Why a run let go of its journal while the text was still unsaved, as the restore question
// says it; Unsaid for a run that ended otherwise (a crash, a kill).
enum class JournalLeft : qint64 { Unsaid = 0, AtQuit = 1, ByOpen = 2 };

// What a journal holds, as read back.
struct JournalContents
{
    QString fileName;
    std::optional<JournalFileRef> fileBase; // a file to read the base text from, or
    QString textBase;                       // the base text itself ("\r\n" breaks)
    QList<JournalEdit> edits;               // folded as appendJournalEdit does
    std::optional<JournalMark> mark;        // the last write of the document, and
    qsizetype editsBeforeMark = 0;          // how many of the edits came before it
    qsizetype caret = 0;
    qint64 lastChangeMs = 0; // ms since the epoch, of the last edit (or the base)
    bool hasBase = false;
    qsizetype wholeBytes = 0;  // bytes up to the end of the last whole record
    bool tornTail = false;     // bytes after that did not make a whole record
    qsizetype baseChars = 0;   // textBase's length, also where a summary leaves it out
    qsizetype editRecords = 0; // change records since the base, each one before folding
    JournalLeft left = JournalLeft::Unsaid; // a change or a new base since makes it Unsaid
};

namespace journal {

QByteArray header();
QByteArray nameRecord(const QString& fileName);
QByteArray fileBaseRecord(const JournalFileRef& ref, qint64 timeMs);
QByteArray textBaseRecord(const QString& text, qint64 timeMs);
QByteArray editRecord(const JournalEdit& edit, qint64 timeMs);
QByteArray caretRecord(qsizetype caret);
QByteArray markRecord(const JournalMark& mark);
QByteArray leftRecord(JournalLeft left);

// The records of contents, written out again: what a compacted journal holds.
QByteArray compacted(const JournalContents& contents);

// What read keeps: everything, or a summary, checked and cut at the same record, that holds
// no base text and no changes (only how long and how many): what a question about the journal
// needs, read in a fraction of the time.
enum class Reading { Whole, Summary };
// nullopt when bytes do not start with the header.
std::optional<JournalContents> read(QByteArrayView bytes, Reading reading = Reading::Whole);

// Folds one more record's meaning into contents, as read() does; for a writer that keeps the
// contents in memory.
void applyName(JournalContents& contents, const QString& fileName);
void applyFileBase(JournalContents& contents, const JournalFileRef& ref, qint64 timeMs);
void applyTextBase(JournalContents& contents, const QString& text, qint64 timeMs);
void applyEdit(JournalContents& contents, JournalEdit edit, qint64 timeMs);
void applyMark(JournalContents& contents, const JournalMark& mark);
void applyLeft(JournalContents& contents, JournalLeft left);

quint32 crc32(QByteArrayView bytes, quint32 crc = 0);

} // namespace journal
