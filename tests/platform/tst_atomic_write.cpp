/*
 * Sets up a small file in a temporary folder, has writeFileAtomically replace its content, and
 * compares the result with what was recorded just before. Identity turns links, owner, mode and
 * extended attributes into one line of text, so a single comparison covers them all. Rows about
 * permissions make the call in a forked child that has given up root. Two folders are shared by
 * the rows, one for the file and one for safety copies, so init() has to bring both to a known
 * state first. The last two tests plant files named like the leavings of an interrupted write and
 * check which are found and which go.
 */
#include "NeededTool.h"
#include "TestFiles.h"
#include "platform/AtomicWrite.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <grp.h>
#include <unistd.h>

// A saved file stays the user's file: the same for its other names, its owner, its mode and its
// attributes, writable exactly when the system says so, and nothing is left beside it.
class TestAtomicWrite : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void keepsWhatTheFileIs_data();
    void keepsWhatTheFileIs();
    void writesAsTheSystemAllows_data();
    void writesAsTheSystemAllows();
    void leftoverGoesAtNextWrite_data();
    void leftoverGoesAtNextWrite();
    void onlyKilledWritersLeftoversAreFound_data();
    void onlyKilledWritersLeftoversAreFound();

private:
    QString path(const QString& name) const { return m_dir.path() + u'/' + name; }
    // Holds the file under test. It lives as long as the test object, so whatever a row leaves
    // here is seen by the next one until init() removes it.
    QTemporaryDir m_dir;
    // Given to setSafetyCopyFolder() in init(). The tests check that it is empty again after a
    // write.
    QTemporaryDir m_spare;
};

namespace {

// Serves as both user id and group id in the calls below, although its type is uid_t.
constexpr uid_t kNobody = 65534;

QByteArray local(const QString& path)
{
    return QFile::encodeName(path);
}

// An access ACL in the kernel's own xattr form: owner and group as given, others read, and one
// named user with rw.
QByteArray aclGivingWriteTo(uid_t user, uint16_t groupPerm, uint16_t ownerPerm = 4)
{
    struct Entry
    {
        uint16_t tag, perm;
        uint32_t id;
    };
    // The order is owner, named user, group, mask, others; -1 fills the id where an entry names
    // nobody. Permissions add up from read 4, write 2 and execute 1. The mask of 6 caps the named
    // user and the group, so a groupPerm of 5 comes out as 4, read only.
    const Entry entries[] = {
        {0x01, ownerPerm, uint32_t(-1)}, {0x02, 6, user},        {0x04, groupPerm, uint32_t(-1)},
        {0x10, 6, uint32_t(-1)}, {0x20, 4, uint32_t(-1)},
    };
    QByteArray acl;
    const uint32_t version = 2;
    acl.append(reinterpret_cast<const char*>(&version), sizeof version);
    // Each field is appended by itself, so the value does not depend on how the struct is laid out
    // in memory: 4 bytes of version and 5 entries of 8 bytes make 44.
    for (const Entry& e : entries) {
        acl.append(reinterpret_cast<const char*>(&e.tag), 2);
        acl.append(reinterpret_cast<const char*>(&e.perm), 2);
        acl.append(reinterpret_cast<const char*>(&e.id), 4);
    }
    return acl;
}

// With flags 0 the attribute is created or replaced. False covers each refusal, including a file
// system that has no such attributes, which is why callers skip the row on it instead of failing.
bool setAttribute(const QString& path, const char* name, const QByteArray& value)
{
    return ::setxattr(local(path).constData(), name, value.constData(), value.size(), 0) == 0;
}

// Everything about a file but its content and times.
struct Identity
{
    struct stat st = {};
    QMap<QByteArray, QByteArray> attributes;

    static Identity of(const QString& path)
    {
        Identity id;
        const QByteArray p = local(path);
        if (::stat(p.constData(), &id.st) != 0)
            qFatal("cannot stat %s", p.constData());
        QByteArray names(4096, '\0');
        const ssize_t n = ::listxattr(p.constData(), names.data(), names.size());
        // The names come as one block, each ended by a zero byte, so "user.korvan.tag" plus its
        // zero splits into the name and an empty piece, which is skipped below. An error gives n =
        // -1, which is raised to 0 and reads as no attributes.
        for (const QByteArray& name : names.left(qMax<ssize_t>(n, 0)).split('\0')) {
            if (name.isEmpty())
                continue;
            QByteArray value(4096, '\0');
            const ssize_t v = ::getxattr(p.constData(), name.constData(), value.data(), value.size());
            id.attributes[name] = value.left(qMax<ssize_t>(v, 0));
        }
        return id;
    }

    // Two files with equal text count as the same file to the user. The inode number is left out
    // on purpose of the comparison: replacing a file by rename changes it. The mask 07777 drops
    // the file type bits and keeps the permissions, printed in octal. QMap sorts by name, so the
    // order in which the system lists attributes does not matter.
    QString describe() const
    {
        QStringList parts{u"links %1 owner %2:%3 mode %4"_qs.arg(st.st_nlink)
                              .arg(st.st_uid)
                              .arg(st.st_gid)
                              .arg(st.st_mode & 07777, 0, 8)};
        for (auto it = attributes.begin(); it != attributes.end(); ++it)
            parts += QString::fromLatin1(it.key() + '=' + it.value().toHex());
        return parts.join(u", ");
    }
};

// Runs f as user and group nobody in a child; its exit code.
int asNobody(const std::function<bool()>& f)
{
    // The child works on a copy of the memory, so f can report back only through its result and
    // the file system.
    const pid_t child = fork();
    if (child == 0) {
        const gid_t groups[] = {kNobody};
        // The user id must go last: once setuid() has given up root, the process may no longer
        // change its groups. Exit code 3 tells a failed switch apart from f returning false, which
        // is 1.
        if (::setgroups(1, groups) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            _exit(3);
        // _exit() skips destructors and exit handlers. A normal exit in the child could run
        // clean-up that belongs to the parent.
        _exit(f() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // 4 stands for a child that did not exit by itself, for example one ended by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 4;
}

} // namespace

void TestAtomicWrite::init()
{
    QVERIFY(m_dir.isValid() && m_spare.isValid());
    // The loop below uses QFile::remove, which does not remove folders, so this one is taken away
    // by itself.
    QDir(path(u"open"_qs)).removeRecursively();
    // Before each row, not after: a failing row returns before its own clean-up.
    ::removexattr(local(m_dir.path()).constData(), "system.posix_acl_default");
    for (const QString& name : folderEntries(m_dir.path()))
        QFile::remove(path(name));
    // Others may pass through (for the rows run as another user), not create.
    QVERIFY(::chmod(local(m_dir.path()).constData(), 0755) == 0);
    // Open to everyone, so that the child running as nobody can put a safety copy here as well.
    QVERIFY(::chmod(local(m_spare.path()).constData(), 0777) == 0);
    setSafetyCopyFolder(m_spare.path() + u'/');
}

void TestAtomicWrite::keepsWhatTheFileIs_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("needsRoot");
    QTest::newRow("second hard link") << u"hard link"_qs << false;
    QTest::newRow("written through a symbolic link") << u"symlink"_qs << false;
    QTest::newRow("mode 0640") << u"mode"_qs << false;
    QTest::newRow("extended attribute") << u"xattr"_qs << false;
    QTest::newRow("ACL") << u"acl"_qs << false;
    QTest::newRow("no ACL in a folder with a default ACL") << u"default acl"_qs << false;
    QTest::newRow("another user's file") << u"owner"_qs << true;
}

void TestAtomicWrite::keepsWhatTheFileIs()
{
    QFETCH(QString, setup);
    QFETCH(bool, needsRoot);
    if (needsRoot && geteuid() != 0)
        SKIP_WITHOUT("changing a file's owner needs root");
    const QString file = path(u"doc.txt"_qs);
    writeFileBytes(file, "old content");
    // The name handed to the writer. It differs from file only in the symbolic link row, where the
    // write has to reach the file through the link.
    QString written = file;
    QStringList names{file};
    if (setup == u"hard link") {
        QVERIFY(::link(local(file).constData(), local(path(u"other name"_qs)).constData()) == 0);
        names += path(u"other name"_qs);
    } else if (setup == u"symlink") {
        written = path(u"link"_qs);
        QVERIFY(QFile::link(file, written));
    } else if (setup == u"mode") {
        QVERIFY(::chmod(local(file).constData(), 0640) == 0);
    } else if (setup == u"xattr") {
        if (!setAttribute(file, "user.korvan.tag", "kept"))
            SKIP_WITHOUT("no user attributes on this file system");
    } else if (setup == u"acl") {
        // The owner may write: run as a plain user, the ACL must not be what refuses the write.
        if (!setAttribute(file, "system.posix_acl_access", aclGivingWriteTo(kNobody, 4, 6)))
            SKIP_WITHOUT("no ACLs on this file system");
    } else if (setup == u"default acl") {
        // Set after doc.txt was made, so the file itself has no ACL. A file created in the folder
        // from now on inherits one, and a replacement that kept it would show up in the identity.
        if (!setAttribute(m_dir.path(), "system.posix_acl_default", aclGivingWriteTo(kNobody, 5, 6)))
            SKIP_WITHOUT("no ACLs on this file system");
    } else if (setup == u"owner") {
        QVERIFY(::chown(local(file).constData(), kNobody, kNobody) == 0);
    }
    // Taken after the setup, so the second name or the link counts as belonging there.
    const QStringList entries = folderEntries(m_dir.path());
    const Identity before = Identity::of(file);

    QVERIFY(writeFileAtomically(written, "new content"));
    for (const QString& name : names)
        QCOMPARE(readFileBytes(name), QByteArray("new content"));
    // For the hard link row this includes the link count: it must still be 2, which a plain
    // replacement by rename would break.
    QCOMPARE(Identity::of(file).describe(), before.describe());
    // Replacing the link itself by a regular file would also give the right content when read, so
    // this is checked separately.
    QVERIFY(QFileInfo(written).isSymLink() == (setup == u"symlink"));
    QCOMPARE(folderEntries(m_dir.path()), entries);
    QCOMPARE(folderEntries(m_spare.path()), QStringList());
}

void TestAtomicWrite::writesAsTheSystemAllows_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("written");
    QTest::newRow("writable through its group, not by its owner") << u"group"_qs << true;
    QTest::newRow("writable through an ACL") << u"acl"_qs << true;
    QTest::newRow("own file in a folder where no file can be created") << u"folder"_qs << true;
    QTest::newRow("another user's file, not writable") << u"foreign"_qs << false;
    QTest::newRow("new file in a folder where no file can be created") << u"new"_qs << false;
}

// Run as another user: root may write anything, so only such a user shows what the system
// decides.
void TestAtomicWrite::writesAsTheSystemAllows()
{
    QFETCH(QString, setup);
    QFETCH(bool, written);
    if (geteuid() != 0)
        SKIP_WITHOUT("acting as another user needs root");
    QString folder = m_dir.path();
    if (setup == u"group" || setup == u"acl") {
        folder = path(u"open"_qs); // the rename path would be open here
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(::chmod(local(folder).constData(), 0777) == 0);
    }
    const QString file = folder + u"/doc.txt"_qs;
    if (setup != u"new") {
        writeFileBytes(file, "old content");
        const QByteArray f = local(file);
        if (setup == u"group") {
            // 0460 lets the owner, root, only read, while the group, nobody, may read and write.
            // The child gets its right to write from the group alone.
            QVERIFY(::chown(f.constData(), 0, kNobody) == 0 && ::chmod(f.constData(), 0460) == 0);
        } else if (setup == u"acl") {
            QVERIFY(::chmod(f.constData(), 0444) == 0);
            // Owner, group and others may only read; the entry for the named user is the one thing
            // that lets the child write.
            if (!setAttribute(file, "system.posix_acl_access", aclGivingWriteTo(kNobody, 4)))
                SKIP_WITHOUT("no ACLs on this file system");
        } else if (setup == u"folder") {
            // The file belongs to the child's user, but the folder is root's with mode 0755, so
            // nothing can be created or renamed in it.
            QVERIFY(::chown(f.constData(), kNobody, kNobody) == 0);
        } else {
            QVERIFY(::chmod(f.constData(), 0644) == 0);
        }
    }
    const QStringList entries = folderEntries(folder);
    const QString identity = setup == u"new" ? QString() : Identity::of(file).describe();

    const int rc = asNobody([&] { return writeFileAtomically(file, "new content"); });
    // 1 means the writer returned false. Codes 3 and 4 from asNobody() match neither expectation,
    // so a failed switch of user never passes for a refused write.
    QCOMPARE(rc, written ? 0 : 1);
    if (setup == u"new") {
        QVERIFY(!QFile::exists(file));
    } else {
        QCOMPARE(readFileBytes(file), written ? QByteArray("new content") : "old content");
        // In the open folder a replacement would succeed but leave the file owned by nobody; the
        // owner in the identity gives that away.
        QCOMPARE(Identity::of(file).describe(), identity);
    }
    QCOMPARE(folderEntries(folder), entries);
    QCOMPARE(folderEntries(m_spare.path()), QStringList());
}

void TestAtomicWrite::leftoverGoesAtNextWrite_data()
{
    QTest::addColumn<QString>("leftover");
    QTest::addColumn<bool>("hardLinked");
    QTest::newRow("temporary file") << u".korvan-tmp"_qs << false;
    QTest::newRow("temporary file, hard-linked file") << u".korvan-tmp"_qs << true;
    QTest::newRow("safety copy") << u".korvan-copy"_qs << false;
    QTest::newRow("safety copy, hard-linked file") << u".korvan-copy"_qs << true;
}

// What a write killed half-way leaves is recognised as such and goes at the next write.
void TestAtomicWrite::leftoverGoesAtNextWrite()
{
    QFETCH(QString, leftover);
    QFETCH(bool, hardLinked);
    const QString file = path(u"doc.txt"_qs);
    writeFileBytes(file, "torn conte");
    if (hardLinked)
        QVERIFY(::link(local(file).constData(), local(path(u"other"_qs)).constData()) == 0);
    // Listed before the leftover is planted, so the equal listing after the write proves it is
    // gone.
    const QStringList entries = folderEntries(m_dir.path());
    writeFileBytes(file + leftover, "an older whole version");

    QVERIFY(writeFileAtomically(file, "new content"));
    QCOMPARE(readFileBytes(file), QByteArray("new content"));
    QCOMPARE(folderEntries(m_dir.path()), entries);
    // With the leftover gone, the plain names are free and are the ones offered again.
    QCOMPARE(temporaryNameFor(file), file + u".korvan-tmp"_qs);
    QCOMPARE(safetyCopyNameFor(file), file + u".korvan-copy"_qs);
}

void TestAtomicWrite::onlyKilledWritersLeftoversAreFound_data()
{
    // A process that has ended: its pid names no writer.
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    int status = 0;
    // Until it is waited for, an ended child still holds its pid, so the pid would not yet count
    // as gone.
    waitpid(child, &status, 0);
    const QString dead = QString::number(child);
    // The parent process outlives this test run in normal use and is not the test itself, so it
    // can stand for another writer at work.
    const QString running = QString::number(getppid());
    QTest::addColumn<QString>("leftover");
    QTest::addColumn<QString>("found"); // "temporary", "copy" or nothing
    QTest::addColumn<bool>("staysAfterWrite");
    QTest::newRow("temporary of an earlier version") << u".korvan-tmp"_qs << u"temporary"_qs << false;
    // The pid stands between the dots and the dash: for pid 1234 the name ends in
    // ".korvan-tmp.1234-00ff".
    QTest::newRow("temporary of a killed writer")
        << u".korvan-tmp."_qs + dead + u"-00ff"_qs << u"temporary"_qs << false;
    QTest::newRow("temporary of a running writer")
        << u".korvan-tmp."_qs + running + u"-00ff"_qs << QString() << true;
    QTest::newRow("safety copy") << u".korvan-copy"_qs << u"copy"_qs << false;
}

// A write never takes or removes another running writer's temporary, and what killed writes
// left is found, for the user to be told.
void TestAtomicWrite::onlyKilledWritersLeftoversAreFound()
{
    QFETCH(QString, leftover);
    QFETCH(QString, found);
    QFETCH(bool, staysAfterWrite);
    const QString file = path(u"doc.txt"_qs);
    writeFileBytes(file, "old content");
    writeFileBytes(file + leftover, "left by another writer");
    const WriteLeftovers left = writeLeftoversOf(file);
    // For the running writer's row, found is empty, so both lists have to be empty although the
    // file is there.
    QCOMPARE(left.temporaries, found == u"temporary" ? QStringList(file + leftover) : QStringList());
    QCOMPARE(left.copies, found == u"copy" ? QStringList(file + leftover) : QStringList());

    QVERIFY(writeFileAtomically(file, "new content"));
    QCOMPARE(readFileBytes(file), QByteArray("new content"));
    QCOMPARE(QFileInfo::exists(file + leftover), staysAfterWrite);
    if (staysAfterWrite)
        QCOMPARE(readFileBytes(file + leftover), QByteArray("left by another writer"));
    // Holds for the running writer's row too: its temporary is still in the folder but is not
    // reported.
    QVERIFY(writeLeftoversOf(file).isEmpty());
}

QTEST_GUILESS_MAIN(TestAtomicWrite)
#include "tst_atomic_write.moc"
