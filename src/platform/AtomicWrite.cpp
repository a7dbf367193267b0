#include "platform/AtomicWrite.h"

#include "platform/SyncFolder.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <unistd.h>

namespace {

bool syncData(int fd)
{
    int rc;
    do
        rc = ::fdatasync(fd);
    while (rc != 0 && errno == EINTR);
    return rc == 0;
}

} // namespace

bool writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    return writeFileAtomically(
        path, [&](QFileDevice& file) { return file.write(bytes) == bytes.size(); });
}

bool writeFileAtomically(const QString& path,
                         const std::function<bool(QFileDevice& file)>& writeContent)
{
    const QFileInfo existing(path);
    if (existing.exists() && !existing.isDir() &&
        !(existing.permissions() & QFileDevice::WriteOwner))
        return false;
    QSaveFile file(path);
    // Unbuffered and synced here: commit() flushes a buffered tail and syncs the file without
    // looking at the outcome, so a disk failing there would put a short or empty file in place
    // of the old one and still count as success.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        !writeContent(file) || !syncData(file.handle()) || !file.commit())
        return false;
    return syncFolderOf(path);
}
