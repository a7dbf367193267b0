#pragma once

#include "document/DocumentLoader.h"
#include "document/JournalFormat.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class JournalLock;
class JournalWriter;
class PlatformError;
class RichEdit;
struct LeftJournal;

// Keeps a journal of the editor's unsaved changes in the recovery folder, so that a run that
// ends without a confirmed quit (a crash, a kill, a power cut) loses at most the last second of
// them. From the first change after the document was last as its file (or empty) until it is
// again, the journal holds a reference to that file with a copy of the bytes that were loaded
// and how they were decoded (or the text it started from) and every change since, and reaches
// the disk within about a second of each; the editor never waits for the disk. A journal that cannot be written is reported once (failed), until it works again.
class CrashJournal : public QObject
{
    Q_OBJECT
public:
    // folder: the recovery folder, ending with "/"; fileName: the document's name now.
    CrashJournal(RichEdit& edit, const QString& folder, std::function<QString()> fileName,
                 QObject* parent = nullptr);
    // Leaves the journal where it is, for the next start to offer.
    ~CrashJournal() override;

    // The editor now holds the file at path as it is on disk (after open or save; hash: the
    // SHA-1 of its bytes when known), or, without a path, a text nothing refers to (after new):
    // the journal so far goes.
    void startClean(const std::optional<QString>& path = std::nullopt, const QByteArray& hash = {});
    // The editor now holds bytes, read from the file at path and decoded as encoding (0 for
    // CP932, else a ForeignEncoding): the journal so far goes, and a new one starts from these
    // very bytes, whatever becomes of the file.
    void startLoaded(const QString& path, const QByteArray& bytes, qint64 encoding);
    // A document is about to be written to path as bytes of this SHA-1. Every journal that
    // starts from the file at path notes it on disk before this returns, so that a restore can
    // start from the written file if the write replaces that file and the run ends before the
    // journal starts over.
    static void noteWriting(const QString& path, const QByteArray& hash);

    // The journal of edit's changes, if it has one.
    static CrashJournal* of(RichEdit& edit);
    // A confirmed quit: the journal goes and no new one starts.
    void discard();
    // The text goes unsaved without a question (a quit, an open over it): the journal stays,
    // saying why, for the next start to offer; on disk before this returns. Changes from here
    // on start a journal of their own.
    void leave(JournalLeft why);
    // Puts the document of a journal left by an earlier run into the editor (restoreJournal)
    // and carries on with that journal. When that fails, the editor is emptied, the left
    // journal stays for a later start, and a PlatformError saying so goes on. Returns how the
    // document's base was decoded (as JournalFileRef::encoding; 0 also for a text base).
    qint64 restore(LeftJournal left);
    // Whether left's base is large enough (at least threshold bytes), or its changes many
    // enough, to be restored in steps rather than at once.
    static bool restoresInSteps(const LeftJournal& left, qint64 threshold);
    // The same in steps, so that the window never waits on it: beginRestore stops journalling
    // and returns the work for the loader's worker (DocumentLoader::startMade), which reads the
    // base and rebuilds the document with its changes, or hands an RTF base on as bytes; a
    // failure there says that the journal stays. Once the load is in, finishRestore applies
    // what is left to apply (an RTF base's changes), sets the caret and the modified flag,
    // carries on with the journal and returns as restore does. dropRestore gives up instead
    // and leaves the journal for a later start.
    std::function<MadeDocument()> beginRestore(LeftJournal left);
    qint64 finishRestore();
    void dropRestore();
    bool isRestoring() const { return m_restoring != nullptr; }

    // While one lives, the editor's changes are not journalled: for a change that is followed
    // by startClean whatever happens, such as reading a file into the editor.
    class Pause
    {
    public:
        explicit Pause(CrashJournal& journal);
        ~Pause();

    private:
        CrashJournal& m_journal;
    };

    bool isActive() const { return m_writer != nullptr; }
    QString journalPath() const;
    // Returns once every change so far is on disk (or its write has failed).
    void waitUntilWritten();

Q_SIGNALS:
    void failed(const QString& message);

private:
    void edited(qsizetype position, qsizetype removed, const QString& inserted);
    void caretMoved();
    bool activate();
    void close();
    void writerFailing(bool failing);
    void postText();
    void adopt(std::unique_ptr<JournalLock> lock, JournalContents contents);
    void carryOn(std::unique_ptr<JournalLock> lock, JournalContents contents);
    [[noreturn]] void failRestore(LeftJournal& left, const PlatformError& error);

    RichEdit& m_edit;
    const QString m_folder;
    std::function<QString()> m_fileName;
    std::optional<JournalFileRef> m_fileBase; // else m_textBase
    QByteArray m_baseBytes;                   // m_fileBase's bytes as loaded, until journalled
    QString m_canonicalBase;                  // m_fileBase's path with links resolved
    QString m_textBase;
    QString m_writtenName;
    std::unique_ptr<JournalLock> m_lock;
    std::unique_ptr<JournalWriter> m_writer;
    struct Restoring;
    std::unique_ptr<Restoring> m_restoring;
    bool m_baseIsStale = false; // changes went unjournalled: the base is the text itself
    bool m_discarded = false;
    bool m_reported = false;
};
