#include "platform/AtomicWrite.h"

#include "platform/FileAttributes.h"
#include "platform/SyncFolder.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString g_safetyCopyFolder;

const QString kTemporarySuffix = QStringLiteral(".korvan-tmp");
const QString kCopySuffix = QStringLiteral(".korvan-copy");

QByteArray local(const QString& path)
{
    return QFile::encodeName(path);
}

template <typename F> auto retryOnInterrupt(F&& call)
{
    decltype(call()) rc;
    do
        rc = call();
    while (rc < 0 && errno == EINTR);
    return rc;
}

// Data and the inode's own metadata (size, owner, mode), so the renamed file is whole.
bool syncFile(int fd)
{
    return retryOnInterrupt([&] { return ::fsync(fd); }) == 0;
}

bool removeFile(const QString& path)
{
    return ::unlink(local(path).constData()) == 0 || errno == ENOENT;
}

// A symbolic link is written through, as a user editing it expects.
QString resolveLinks(const QString& path)
{
    QFileInfo info(path);
    int depth = 128;
    while (--depth > 0 && info.isSymLink())
        info.setFile(info.symLinkTarget());
    return depth > 0 ? info.filePath() : path;
}

// The safety copy of a file whose own folder cannot be written, named so that files of one
// name in different folders do not meet.
QString spareCopyBase(const QString& path)
{
    if (g_safetyCopyFolder.isEmpty())
        return {};
    const QByteArray id =
        QCryptographicHash::hash(local(QFileInfo(path).absoluteFilePath()), QCryptographicHash::Sha1)
            .toHex()
            .left(12);
    return g_safetyCopyFolder + QFileInfo(path).fileName() + u'.' + QString::fromLatin1(id);
}

bool writeThrough(int fd, const std::function<bool(QFileDevice&)>& writeContent, qint64& size)
{
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
        return false;
    const bool ok = writeContent(file);
    size = file.pos();
    return ok && file.error() == QFileDevice::NoError;
}

bool copyAll(int from, int to)
{
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (off_t at = 0;;) {
        const ssize_t n =
            retryOnInterrupt([&] { return ::pread(from, buffer.data(), buffer.size(), at); });
        if (n < 0)
            return false;
        if (n == 0)
            return ::ftruncate(to, at) == 0;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = retryOnInterrupt(
                [&] { return ::pwrite(to, buffer.constData() + done, n - done, at + done); });
            if (w <= 0)
                return false;
            done += w;
        }
        at += n;
    }
}

bool sameContent(int a, int b)
{
    QByteArray x(1 << 20, Qt::Uninitialized);
    QByteArray y(1 << 20, Qt::Uninitialized);
    for (off_t at = 0;;) {
        const ssize_t n = retryOnInterrupt([&] { return ::pread(a, x.data(), x.size(), at); });
        if (n < 0)
            return false;
        ssize_t m = 0;
        while (m < n) {
            const ssize_t r =
                retryOnInterrupt([&] { return ::pread(b, y.data() + m, n - m, at + m); });
            if (r <= 0)
                return false;
            m += r;
        }
        if (n == 0)
            return retryOnInterrupt([&] { return ::pread(b, y.data(), 1, at); }) == 0;
        if (memcmp(x.constData(), y.constData(), n) != 0)
            return false;
        at += n;
    }
}

// This write's own part of a temporary's name: no other writer, in this process or another,
// makes the same, so none can take or rename another's half-written file.
QString writerPart()
{
    return QStringLiteral(".%1-%2")
        .arg(::getpid())
        .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

// Whether the writer that made a temporary of this name part may still be writing it.
bool writerMayRun(QStringView part)
{
    // ".PID-RANDOM"; a name without it is from an earlier version's writer.
    if (!part.startsWith(u'.'))
        return false;
    bool ok = false;
    const qint64 pid = part.mid(1).split(u'-').first().toLongLong(&ok);
    if (!ok || pid <= 0 || pid == ::getpid()) // this process is not writing it now
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// Copies the file open as source to base + ".korvan-copy", through a temporary of its own, so
// that a file of that name always holds a whole, verified copy.
bool makeSafetyCopy(int source, const QString& base)
{
    const QString temporary = base + kTemporarySuffix + writerPart();
    const int fd = ::open(local(temporary).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool copied = copyAll(source, fd) && syncFile(fd) && sameContent(source, fd);
    ::close(fd);
    if (!copied || ::rename(local(temporary).constData(), local(base + kCopySuffix).constData()) != 0 ||
        !syncFolderOf(temporary)) {
        removeFile(temporary);
        removeFile(base + kCopySuffix);
        return false;
    }
    return true;
}

// The file rewritten where it lies, so that every name, the owner and the attributes stay.
bool writeInPlace(const QString& path, const std::function<bool(QFileDevice&)>& writeContent,
                  QString* keptCopy)
{
    const int fd = ::open(local(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A copy left by a killed write is whole while the file may not be: it stays the copy.
    QString copy;
    bool ownCopy = false;
    for (const QString& base : {path, spareCopyBase(path)}) {
        if (!base.isEmpty() && QFileInfo::exists(base + kCopySuffix)) {
            copy = base + kCopySuffix;
            break;
        }
    }
    if (copy.isEmpty()) {
        for (const QString& base : {path, spareCopyBase(path)}) {
            if (base.isEmpty())
                continue;
            const QString folder = QFileInfo(base).absolutePath();
            const bool made = !QFileInfo::exists(folder) && QDir().mkpath(folder);
            if (makeSafetyCopy(fd, base)) {
                copy = base + kCopySuffix;
                ownCopy = true;
                break;
            }
            if (made)
                QDir().rmdir(folder);
        }
    }
    if (copy.isEmpty()) {
        ::close(fd);
        return false;
    }

    qint64 size = 0;
    bool written = writeThrough(fd, writeContent, size) && ::ftruncate(fd, size) == 0 &&
                   syncFile(fd);
    if (!written && ownCopy) {
        // Put the old content back, so the file is as it was.
        const int old = ::open(local(copy).constData(), O_RDONLY | O_CLOEXEC);
        const bool restored = old >= 0 && copyAll(old, fd) && syncFile(fd);
        if (old >= 0)
            ::close(old);
        if (restored) {
            ::close(fd);
            removeFile(copy);
            syncFolderOf(copy);
            return false;
        }
    }
    ::close(fd);
    if (!written) {
        if (keptCopy)
            *keptCopy = copy;
        return false;
    }
    removeFile(copy);
    syncFolderOf(copy);
    return true;
}

} // namespace

void setSafetyCopyFolder(const QString& folder)
{
    g_safetyCopyFolder = folder;
}

QString safetyCopyFolder()
{
    return g_safetyCopyFolder;
}

QString temporaryNameFor(const QString& path)
{
    return path + kTemporarySuffix;
}

QString safetyCopyNameFor(const QString& path)
{
    return path + kCopySuffix;
}

WriteLeftovers writeLeftoversOf(const QString& givenPath)
{
    const QString path = resolveLinks(givenPath);
    WriteLeftovers left;
    for (const QString& base : {path, spareCopyBase(path)}) {
        if (base.isEmpty())
            continue;
        const QFileInfo info(base);
        const QString name = info.fileName();
        const QStringList entries =
            QDir(info.absolutePath())
                .entryList({name + QStringLiteral(".korvan-*")}, QDir::Files | QDir::Hidden);
        for (const QString& entry : entries) {
            const QStringView rest = QStringView(entry).mid(name.size());
            const QString full = info.absoluteDir().filePath(entry);
            if (rest == kCopySuffix)
                left.copies += full;
            else if (rest.startsWith(kTemporarySuffix) &&
                     !writerMayRun(rest.mid(kTemporarySuffix.size())))
                left.temporaries += full;
        }
    }
    return left;
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* keptCopy)
{
    return writeFileAtomically(
        path, [&](QFileDevice& file) { return file.write(bytes) == bytes.size(); }, keptCopy);
}

bool writeFileAtomically(const QString& givenPath,
                         const std::function<bool(QFileDevice& file)>& writeContent,
                         QString* keptCopy)
{
    const QString path = resolveLinks(givenPath);
    const QByteArray name = local(path);
    struct stat old;
    const bool exists = ::stat(name.constData(), &old) == 0;
    if (exists && (!S_ISREG(old.st_mode) || !mayWriteFile(name, old)))
        return false;
    // A killed writer's temporary is never the only copy of anything: the new text is still in
    // the editor, the old in the file. A running writer's is its own.
    for (const QString& leftover : writeLeftoversOf(path).temporaries)
        removeFile(leftover);
    const QString temporary = temporaryNameFor(path) + writerPart();

    bool inPlace = exists && old.st_nlink > 1;
    if (!inPlace) {
        const int fd = ::open(local(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                              exists ? 0600 : 0666);
        if (fd < 0) {
            if (!exists || (errno != EACCES && errno != EPERM))
                return false;
            inPlace = true;
        } else if (exists && !giveAttributesOf(name, old, fd)) {
            ::close(fd);
            removeFile(temporary);
            inPlace = true;
        } else {
            qint64 size = 0;
            // Unbuffered and synced here: a failure at any step must be seen, not left to a
            // close that nobody checks.
            const bool written = writeThrough(fd, writeContent, size) && syncFile(fd);
            ::close(fd);
            if (!written || ::rename(local(temporary).constData(), name.constData()) != 0) {
                removeFile(temporary);
                return false;
            }
            if (!syncFolderOf(path))
                return false;
        }
    }
    if (inPlace && !writeInPlace(path, writeContent, keptCopy))
        return false;
    // A safety copy left by a killed in-place write is out of date now.
    for (const QString& base : {path, spareCopyBase(path)})
        if (!base.isEmpty())
            removeFile(base + kCopySuffix);
    return true;
}

bool keepKilledWriteCopies(const QString& path, QStringList& kept)
{
    bool all = true;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (const QString& copy : writeLeftoversOf(path).copies) {
        const QString base =
            copy.chopped(kCopySuffix.size()) + QStringLiteral(".korvan-old.") + stamp;
        bool done = false;
        for (int n = 1; n < 100 && !done; ++n) {
            const QString name = n == 1 ? base : base + u'-' + QString::number(n);
            if (QFileInfo::exists(name))
                continue;
            // A second name of the same file: the copy stays where the write looks for it.
            // Where the file system has no hard links, its bytes.
            done = ::link(local(copy).constData(), local(name).constData()) == 0 ||
                   (errno != EEXIST && QFile::copy(copy, name));
            if (done) {
                syncFolderOf(name);
                kept += name;
            } else if (errno != EEXIST) {
                break;
            }
        }
        all = all && done;
    }
    return all;
}
