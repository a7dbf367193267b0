/*
 * Keeps one journal on disk from a queue of posted items, on a thread of its own. run swaps the
 * whole queue out under m_mutex, and process then works through the batch with the mutex free,
 * folding each item into m_contents and into a run of record bytes. Those bytes are appended to
 * the open file, or the file is rewritten from m_contents, so the contents have to be up to date
 * before anything is written. m_posted and m_written count items; while they differ, work is
 * pending.
 */
#include "document/JournalWriter.h"

#include "platform/SyncFolder.h"

#include <QCryptographicHash>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A floor of 1 MiB: by the doubling rule alone, a journal compacted to 300 bytes would be
// rewritten every 300 bytes.
constexpr qint64 kMinCompactAt = qint64(1) << 20;

// 5 s and 20 ns give 5000000020. The result is compared for equality, so a ref must carry the same
// full precision.
qint64 modifiedNs(const struct stat& st)
{
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// write may take fewer bytes than asked, so the loop goes on from done. On false, a first part may
// already be in the file.
bool writeAll(int fd, const QByteArray& bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool syncData(int fd)
{
    int rc;
    do
        rc = ::fdatasync(fd);
    while (rc != 0 && errno == EINTR);
    return rc == 0;
}

} // namespace

// Both checks use the open descriptor, so they concern the very file that is read even if the path
// is given to another one meanwhile. A file that ends before ref.size bytes fails as well.
std::optional<QByteArray> readJournalBaseFile(const JournalFileRef& ref)
{
    const int fd = ::open(QFile::encodeName(ref.path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st;
    const auto unchanged = [&] {
        return ::fstat(fd, &st) == 0 && st.st_size == ref.size && modifiedNs(st) == ref.modifiedNs;
    };
    bool ok = unchanged();
    QByteArray bytes;
    if (ok)
        bytes.resize(ref.size);
    for (qsizetype got = 0; ok && got < bytes.size();) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ok = false;
        else
            got += n;
    }
    ok = ok && unchanged();
    ::close(fd);
    if (!ok || (!ref.hash.isEmpty() &&
                QCryptographicHash::hash(bytes, QCryptographicHash::Sha1) != ref.hash))
        return std::nullopt;
    return bytes;
}

JournalWriter::JournalWriter(const QString& path, const QString& basePath,
                             std::function<void(bool)> failing, std::function<void()> baseLost)
    : m_path(path),
      m_basePath(basePath),
      m_failing(std::move(failing)),
      m_baseLost(std::move(baseLost))
{
    // Started in the body, once the other members are set up, as run uses them at once.
    m_thread = std::thread([this] { run(); });
}

// Items still queued are written first: run returns on m_stop only when it finds the queue empty.
// The descriptor is closed after the join, when the thread can no longer use it.
JournalWriter::~JournalWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
    closeFile();
}

void JournalWriter::adopt(JournalContents contents)
{
    std::unique_lock lock(m_mutex);
    // m_contents is the writer thread's own; with nothing pending and the mutex held, process is
    // not running and it can be replaced from here.
    m_done.wait(lock, [&] { return m_written == m_posted; });
    m_contents = std::move(contents);
    m_waitingForText = false;
    m_mustRewrite = true;
}

void JournalWriter::post(Item item, bool wake)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(item));
        ++m_posted;
    }
    if (wake)
        m_wake.notify_one();
}

void JournalWriter::remove()
{
    std::unique_lock lock(m_mutex);
    m_removeRequested = true;
    m_wake.notify_one();
    m_done.wait(lock, [&] { return !m_removeRequested; });
}

void JournalWriter::waitUntilWritten()
{
    std::unique_lock lock(m_mutex);
    m_wake.notify_one();
    m_done.wait(lock, [&] { return m_written == m_posted; });
}

void JournalWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        // The timeout picks up items posted without a wake. The condition is also tested before
        // sleeping, so items posted during a write are taken without a pause.
        m_wake.wait_for(lock, std::chrono::milliseconds(500), [&] {
            return m_stop || m_removeRequested || m_written != m_posted;
        });
        if (m_removeRequested) {
            // What was posted before belongs to the journal that goes.
            m_queue.clear();
            lock.unlock();
            closeFile();
            QFile::remove(m_path);
            QFile::remove(m_basePath);
            syncFolderOf(m_path);
            m_contents = JournalContents();
            m_waitingForText = false;
            m_mustRewrite = true;
            lock.lock();
            m_written = m_posted;
            m_removeRequested = false;
            m_done.notify_all();
            continue;
        }
        if (m_queue.empty()) {
            if (m_stop)
                return;
            continue;
        }
        std::vector<Item> items;
        items.swap(m_queue);
        // Read under the same lock as the swap. With 5 items posted by then and 2 more during the
        // write, m_written becomes 5 against 7, and the loop goes round again.
        const quint64 upTo = m_posted;
        lock.unlock();
        process(items);
        lock.lock();
        m_written = upTo;
        m_done.notify_all();
    }
}

void JournalWriter::process(std::vector<Item>& items)
{
    QByteArray records;
    std::optional<QByteArray> baseCopy;
    for (Item& item : items) {
        switch (item.kind) {
        case Item::Kind::Name:
            journal::applyName(m_contents, item.text);
            records += journal::nameRecord(item.text);
            break;
        case Item::Kind::Mark:
            if (m_waitingForText)
                break;
            journal::applyMark(m_contents, item.mark);
            records += journal::markRecord(item.mark);
            break;
        case Item::Kind::FileBase: {
            std::optional<QByteArray> bytes = std::move(item.bytes);
            item.bytes.reset();
            if (!bytes)
                bytes = readJournalBaseFile(item.ref);
            if (!bytes) {
                m_waitingForText = true;
                // Called with m_mutex free, so the owner may post from inside it; waitUntilWritten
                // or remove called there would wait for this very thread.
                m_baseLost();
                break;
            }
            if (item.ref.hash.isEmpty())
                item.ref.hash = QCryptographicHash::hash(*bytes, QCryptographicHash::Sha1);
            item.ref.size = bytes->size();
            baseCopy = std::move(bytes);
            m_waitingForText = false;
            journal::applyFileBase(m_contents, item.ref, item.timeMs);
            records += journal::fileBaseRecord(item.ref, item.timeMs);
            break;
        }
        case Item::Kind::TextBase:
            m_waitingForText = false;
            journal::applyTextBase(m_contents, item.text, item.timeMs);
            records += journal::textBaseRecord(item.text, item.timeMs);
            break;
        case Item::Kind::Edit:
            if (m_waitingForText)
                break;
            // The record comes first here, because applyEdit is given the edit by move.
            records += journal::editRecord(item.edit, item.timeMs);
            journal::applyEdit(m_contents, std::move(item.edit), item.timeMs);
            break;
        case Item::Kind::Left:
            if (m_waitingForText)
                break;
            journal::applyLeft(m_contents, item.left);
            records += journal::leftRecord(item.left);
            break;
        case Item::Kind::Caret:
            // An unmoved caret gives no record, so a batch of nothing else leaves the disk alone.
            if (item.caret == m_contents.caret)
                break;
            m_contents.caret = item.caret;
            records += journal::caretRecord(item.caret);
            break;
        }
    }
    if (records.isEmpty() || m_waitingForText || !m_contents.hasBase)
        return;
    // The changes first: the copy of a large base takes a while, and a restore falls back on
    // the file itself until the copy is whole.
    bool ok = writeOut(records);
    // Done after the whole batch, so of two file bases in it only the last is copied.
    // writeBaseCopy stands first in the &&, so the copy is tried even when the records failed.
    if (baseCopy && !m_waitingForText && m_contents.fileBase)
        ok = writeBaseCopy(*baseCopy) && ok;
    // Only a change is told: three failed batches and then a good one call m_failing twice, with
    // true and then false.
    if (ok == !m_isFailing)
        return; // no news
    m_isFailing = !ok;
    m_failing(m_isFailing);
}

bool JournalWriter::writeOut(const QByteArray& records)
{
    // Compacted to 3 MiB, the file may grow to 6 MiB; compacted to 100 KiB, to 1 MiB. A rewrite
    // needs no records, as m_contents already includes them.
    if (m_mustRewrite || m_fd < 0 || m_fileBytes + records.size() > std::max(kMinCompactAt, 2 * m_compactedBytes))
        return rewrite();
    if (!writeAll(m_fd, records) || !syncData(m_fd)) {
        m_mustRewrite = true;
        return false;
    }
    m_fileBytes += records.size();
    return true;
}

// The whole journal anew, beside the old one and then in its place: the old one stays whole
// until the new one is.
bool JournalWriter::rewrite()
{
    closeFile();
    // Set before anything can fail, so that every early return leaves the next write to try the
    // rewrite again.
    m_mustRewrite = true;
    const QByteArray bytes = journal::compacted(m_contents);
    const QString temporary = m_path + QStringLiteral(".tmp");
    const QByteArray tmp = QFile::encodeName(temporary);
    const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // The data is synced before the rename, or a power cut could leave the journal's name on a
    // file without its contents. The folder is synced after it, so that the rename itself lasts.
    if (!writeAll(fd, bytes) || !syncData(fd) ||
        ::rename(tmp.constData(), QFile::encodeName(m_path).constData()) != 0 ||
        !syncFolderOf(m_path)) {
        ::close(fd);
        ::unlink(tmp.constData());
        return false;
    }
    m_fd = fd; // still the renamed file: appends go on in it
    m_fileBytes = bytes.size();
    m_compactedBytes = bytes.size();
    m_mustRewrite = false;
    return true;
}

// The same order of steps as in rewrite, but the descriptor is closed either way, since nothing is
// appended to the copy.
bool JournalWriter::writeBaseCopy(const QByteArray& bytes)
{
    const QByteArray tmp = QFile::encodeName(m_basePath + QStringLiteral(".tmp"));
    const int fd =
        ::open(tmp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool ok = writeAll(fd, bytes) && syncData(fd) &&
                    ::rename(tmp.constData(), QFile::encodeName(m_basePath).constData()) == 0 &&
                    syncFolderOf(m_basePath);
    ::close(fd);
    if (!ok)
        ::unlink(tmp.constData());
    return ok;
}

void JournalWriter::closeFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Makes a second call harmless and sends the next writeOut to rewrite.
    m_fd = -1;
}
