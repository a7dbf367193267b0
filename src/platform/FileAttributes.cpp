/*
 * Copies owner, extended attributes and mode from one file onto an open descriptor, and answers
 * whether the process may write a file or create one in a folder. giveAttributesOf stops at the
 * first step that fails, so after a false result fd may already carry some of the changes. The two
 * attribute helpers ask for the size first and then read, starting over when the data grew in
 * between.
 */
#include "platform/FileAttributes.h"

#include <QByteArrayList>

#include <cerrno>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// The names of a file's extended attributes; nullopt-like false when they cannot be listed.
// A file system without them has none.
template <typename List> bool attributeNames(List list, QByteArrayList& names)
{
    names.clear();
    for (;;) {
        const ssize_t size = list(nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP;
        QByteArray buffer(size, '\0');
        const ssize_t got = list(buffer.data(), buffer.size());
        if (got < 0 && errno == ERANGE)
            continue; // grew meanwhile
        if (got < 0)
            return false;
        buffer.truncate(got);
        // Each name ends in a zero byte: "user.a\0user.b\0" splits into two names and an empty
        // tail, which is dropped.
        for (const QByteArray& name : buffer.split('\0'))
            if (!name.isEmpty())
                names += name;
        return true;
    }
}

bool attributeValue(const QByteArray& path, const QByteArray& name, QByteArray& value)
{
    for (;;) {
        const ssize_t size = ::getxattr(path.constData(), name.constData(), nullptr, 0);
        if (size < 0)
            return false;
        value.resize(size);
        const ssize_t got = ::getxattr(path.constData(), name.constData(), value.data(), size);
        if (got < 0 && errno == ERANGE)
            continue;
        if (got < 0)
            return false;
        value.truncate(got);
        return true;
    }
}

} // namespace

bool giveAttributesOf(const QByteArray& path, const struct stat& old, int fd)
{
    struct stat now;
    if (::fstat(fd, &now) != 0)
        return false;
    // Skipped when both ids already match, so a file that needs no change cannot fail here for
    // lack of rights.
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0)
        return false;

    QByteArrayList wanted;
    QByteArrayList present;
    if (!attributeNames([&](char* b, size_t n) { return ::listxattr(path.constData(), b, n); },
                        wanted) ||
        !attributeNames([&](char* b, size_t n) { return ::flistxattr(fd, b, n); }, present))
        return false;
    for (const QByteArray& name : present)
        if (!wanted.contains(name) && ::fremovexattr(fd, name.constData()) != 0)
            return false;
    QByteArray value;
    // With flags 0 an attribute is created or replaced, so names present on both files need no
    // removal first.
    for (const QByteArray& name : wanted)
        if (!attributeValue(path, name, value) ||
            ::fsetxattr(fd, name.constData(), value.constData(), value.size(), 0) != 0)
            return false;
    // Last: a change of owner clears set-id bits, and an ACL carries the group bits.
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

bool mayWriteFile(const QByteArray& path, const struct stat& st)
{
    // AT_EACCESS checks with the effective ids, the ones an open would use; the default is the
    // real ids.
    return (st.st_mode & 0222) != 0 &&
           ::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) == 0;
}

bool mayCreateIn(const QByteArray& folder)
{
    // A new entry needs both write and search permission on the folder.
    return ::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) == 0;
}
