/*
 * Keeps crash journals in a folder that belongs to the effective user alone, and lets one run at a
 * time claim a journal id. A claim checks or makes the folder, then opens the id's ".lock" file
 * and holds an flock on it for as long as the JournalLock object lives. The listing functions read
 * names only and take no lock, so an id from them may belong to a run that is still going.
 */
#include "document/JournalFiles.h"

#include "platform/LargeBuffers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isOwn(const struct stat& st)
{
    return st.st_uid == ::geteuid();
}

} // namespace

bool isOwnJournalFolder(const QString& folder)
{
    struct stat st;
    // cleanPath drops a trailing slash, with which lstat would follow a symbolic link; without it
    // a link to a folder fails S_ISDIR.
    return ::lstat(QFile::encodeName(QDir::cleanPath(folder)).constData(), &st) == 0 &&
           S_ISDIR(st.st_mode) && isOwn(st);
}

bool makeJournalFolder(const QString& folder)
{
    const QString clean = QDir::cleanPath(folder);
    const QString parent = QFileInfo(clean).path();
    if (!QFileInfo::exists(parent) && !QDir().mkpath(parent))
        return false;
    const QByteArray name = QFile::encodeName(clean);
    // EEXIST is no failure here: whatever already has the name is judged by the ownership check
    // that follows.
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    if (!isOwnJournalFolder(folder))
        return false;
    // A folder of an earlier version may let others in: the journals hold the user's text.
    struct stat st;
    // Any group or other bit counts: 0755 & 077 is 055, so the mode is set to 0700.
    return ::lstat(name.constData(), &st) == 0 &&
           ((st.st_mode & 077) == 0 || ::chmod(name.constData(), 0700) == 0);
}

std::optional<QByteArray> readOwnFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st;
    std::optional<QByteArray> bytes;
    // Checked on the open descriptor, so the answer holds for the very file that is read, even if
    // the name is given to another one meanwhile.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && isOwn(st)) {
        // Faulted in at once: a journal of a large document is read before its question.
        bytes = QByteArray(st.st_size, Qt::Uninitialized);
        prefaultBuffer(bytes->data(), bytes->size());
        qsizetype got = 0;
        for (;;) {
            // Also reached when the file has not grown, since only a read of 0 bytes shows its
            // end: 1000 bytes read grow the buffer to 66536, and truncate brings it back to 1000.
            if (got == bytes->size()) // grown since: read on
                bytes->resize(got + std::max<qsizetype>(got / 2, 65536));
            const ssize_t n = ::read(fd, bytes->data() + got, size_t(bytes->size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // A read error gives nullopt, not the part read so far; an empty file gives an
                // empty array.
                if (n < 0)
                    bytes.reset();
                break;
            }
            got += n;
        }
        if (bytes)
            bytes->truncate(got);
    }
    ::close(fd);
    return bytes;
}

std::unique_ptr<JournalLock> JournalLock::take(const QString& folder, const QString& id)
{
    if (!makeJournalFolder(folder))
        return nullptr;
    // Plain joining: folder must end with a slash.
    const QByteArray path = QFile::encodeName(folder + id + QStringLiteral(".lock"));
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return nullptr;
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !isOwn(st)) {
            ::close(fd);
            return nullptr;
        }
        int rc;
        do
            rc = ::flock(fd, LOCK_EX | LOCK_NB);
        while (rc != 0 && errno == EINTR);
        // Another run may have removed the file between the open and the lock: a lock on a
        // file no longer there keeps nobody out.
        struct stat held;
        struct stat named;
        const bool same = rc == 0 && ::fstat(fd, &held) == 0 &&
                          ::lstat(path.constData(), &named) == 0 && held.st_ino == named.st_ino &&
                          held.st_dev == named.st_dev;
        if (same)
            return std::unique_ptr<JournalLock>(new JournalLock(folder, id, fd));
        ::close(fd);
        // Locked by another run, or not lockable: give up at once. Only a lock won on a replaced
        // or removed file is worth another attempt.
        if (rc != 0)
            return nullptr;
    }
    return nullptr;
}

JournalLock::JournalLock(const QString& folder, const QString& id, int fd)
    : m_folder(folder), m_id(id), m_fd(fd)
{
}

JournalLock::~JournalLock()
{
    ::close(m_fd);
}

void JournalLock::removeFiles()
{
    QFile::remove(journalPath());
    QFile::remove(journalPath() + QStringLiteral(".tmp"));
    QFile::remove(basePath());
    QFile::remove(basePath() + QStringLiteral(".tmp"));
    // Last, while the lock is still held: were it gone earlier, another run could claim the id
    // anew and lose its fresh files to the removals above.
    QFile::remove(m_folder + m_id + QStringLiteral(".lock"));
}

QString newJournalId()
{
    return QStringLiteral("%1-%2-%3")
        .arg(QCoreApplication::applicationPid())
        .arg(QDateTime::currentMSecsSinceEpoch())
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

QStringList journalIds(const QString& folder)
{
    QStringList ids;
    // Drops the 8 characters of ".journal"; the pattern leaves out ".journal.tmp" files.
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.journal")}, QDir::Files))
        ids += name.chopped(8);
    return ids;
}

QStringList lockIds(const QString& folder)
{
    QStringList ids;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.lock")}, QDir::Files))
        ids += name.chopped(5);
    return ids;
}
