#pragma once

#include "document/JournalFormat.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Writes one journal file (and the copy of its base file) on a thread of its own, so that typing never waits for the disk:
// what is posted reaches the disk (data synced) one write later, well within a second. Records
// are appended; the file is rewritten compacted (from the contents kept in memory, through a
// temporary and a rename) once it has grown to twice its compacted size, and after a failed
// write, so a torn append is never followed by more records.
class JournalWriter
{
public:
    struct Item
    {
        enum class Kind { Name, FileBase, TextBase, Edit, Caret, Mark, Left };
        explicit Item(Kind k) : kind(k) {}
        Kind kind;
        QString text;         // Name: the file name; TextBase: the text
        // FileBase: the file, and the bytes that were read into the editor from it. Without
        // bytes, they are read here from the file, which must still hash to ref.hash (or,
        // without a hash, still have ref's size and modification time).
        JournalFileRef ref;
        std::optional<QByteArray> bytes;
        JournalMark mark;     // Mark
        JournalEdit edit;     // Edit
        qsizetype caret = 0;  // Caret
        JournalLeft left = JournalLeft::Unsaid; // Left
        qint64 timeMs = 0;
    };

    // failing(true) when a write failed, failing(false) once one works again; baseLost() when
    // the file of a FileBase has changed since: the owner then posts a TextBase. Both are
    // called on the writer's thread.
    // basePath: where the bytes of a FileBase are kept, so that the journal gives its text
    // back whatever becomes of the file.
    JournalWriter(const QString& path, const QString& basePath,
                  std::function<void(bool failing)> failing, std::function<void()> baseLost);
    // Stops the thread; the file stays as it is.
    ~JournalWriter();

    // Carries on with contents read back from the file (which is rewritten at the first write).
    void adopt(JournalContents contents);
    // wake: write now; otherwise with the next write or within half a second.
    void post(Item item, bool wake = true);
    // Removes the file, once whatever is being written is done; returns when it is gone.
    void remove();
    // Returns once everything posted so far has been written (or has failed).
    void waitUntilWritten();

    const QString& path() const { return m_path; }

private:
    void run();
    void process(std::vector<Item>& items);
    bool writeOut(const QByteArray& records);
    bool rewrite();
    bool writeBaseCopy(const QByteArray& bytes);
    void closeFile();

    const QString m_path;
    const QString m_basePath;
    std::function<void(bool)> m_failing;
    std::function<void()> m_baseLost;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::vector<Item> m_queue;
    bool m_stop = false;
    bool m_removeRequested = false;
    quint64 m_posted = 0;
    quint64 m_written = 0;

    // The writer thread's own.
    JournalContents m_contents;
    bool m_waitingForText = false; // a FileBase failed: nothing counts until a TextBase
    int m_fd = -1;
    qint64 m_fileBytes = 0;
    qint64 m_compactedBytes = 0;
    bool m_mustRewrite = true;
    bool m_isFailing = false;

    std::thread m_thread;
};

// The bytes of the file at ref.path, when it still has ref's size and modification time before
// and after the read and, given a hash, still hashes to it; nullopt otherwise.
std::optional<QByteArray> readJournalBaseFile(const JournalFileRef& ref);
