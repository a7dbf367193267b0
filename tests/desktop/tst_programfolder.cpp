/*
 * Checks where the program keeps its own files and where it finds the shipped ones. The
 * table-driven tests feed folders to canCreateFilesIn and package lists to ownedByPackage. The
 * tests built on InstalledFolder set up a small installation below a temporary root, call
 * chooseProgramFolder with the executable's folder, a writable flag and the user's folder, and
 * then compare the returned paths and the files on disk. The last test hands the chosen folder to
 * a TMainForm and runs commands, so the choice is also followed to the files they read and write.
 */
#include "MainFormFixture.h"

#include "core/PackageFolder.h"
#include "tools/TNewForm.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Where the program keeps korvan.ini, backup/ and include/: beside the executable when that
// folder can be written, otherwise in the user's own data folder.
class TestProgramFolder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void writableFolderIsFound_data();
    void writableFolderIsFound();
    void userDataFolderFollowsXdg();
    void packageFolderIsFound_data();
    void packageFolderIsFound();
    void writableExecutableFolderIsKept();
    void readOnlyInstallUsesTheUserFolder();
    void laterStartsLeaveTheUserIncludesAlone();
    void commandsUseTheChosenFolders();
};

namespace {

// Missing parent folders are made first, so callers can name a deep path in an empty root.
// Permissions come after the write, because a file that is already read-only could not be filled.
// The default, an empty flag set, leaves the file as it was created.
void writeText(const QString& path, const QByteArray& bytes, QFile::Permissions permissions = {})
{
    QDir().mkpath(QFileInfo(path).path());
    writeFileBytes(path, bytes);
    if (permissions)
        QFile::setPermissions(path, permissions);
}

// An installed program folder: the executable's folder with the files shipped beside it.
struct InstalledFolder
{
    // Owns the whole tree: exe() and user() are paths below it, and it is removed together with
    // this object.
    QTemporaryDir root;
    QString exe() const { return root.path() + QStringLiteral("/lib/korvan"); }
    // Just a path. The constructor does not create this folder, so a test can tell whether
    // chooseProgramFolder did.
    QString user() const { return root.path() + QStringLiteral("/home/.local/share/korvan"); }

    InstalledFolder()
    {
        writeText(exe() + QStringLiteral("/comlist.sys"), "shipped list\r\n");
        // Read-only on purpose, so a copy that merely inherited the permissions would fail the
        // write check in readOnlyInstallUsesTheUserFolder. The bytes above 0x7f show that the copy
        // is made byte for byte.
        writeText(exe() + QStringLiteral("/include/example.txt"), "#define_a_\x82\xa0#end_a_\r\n",
                  QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        // A second include file shows that more than one is copied, and gives
        // laterStartsLeaveTheUserIncludesAlone one to delete while it edits the other.
        writeText(exe() + QStringLiteral("/include/second.txt"), "two\r\n");
    }
};

} // namespace

void TestProgramFolder::writableFolderIsFound_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("writable");
    // Static because the rows are used after this function has returned; a local QTemporaryDir
    // would have deleted its folder by then.
    static QTemporaryDir dir;
    writeText(dir.path() + QStringLiteral("/plain-file"), "x");
    QTest::newRow("temporary folder") << dir.path() << true;
    QTest::newRow("with trailing slash") << dir.path() + u'/' << true;
    // Not even root can create files here, whatever the permission bits say.
    QTest::newRow("/proc") << QStringLiteral("/proc") << false;
    QTest::newRow("/sys/kernel") << QStringLiteral("/sys/kernel") << false;
    // Covers more than the result: creating the folder would turn its empty listing into one with
    // "." and "..", and the comparison of entries would fail.
    QTest::newRow("missing folder") << dir.path() + QStringLiteral("/missing") << false;
    QTest::newRow("a file, not a folder") << dir.path() + QStringLiteral("/plain-file") << false;
}

void TestProgramFolder::writableFolderIsFound()
{
    QFETCH(QString, folder);
    QFETCH(bool, writable);
    // /proc lists the machine's processes, which come and go meanwhile: not counted.
    const auto entries = [&] {
        // Hidden entries are listed too, so a leftover probe file whose name starts with a dot is
        // noticed.
        QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden);
        if (folder == u"/proc")
            names.removeIf([](const QString& name) { return name.front().isDigit(); });
        return names;
    };
    // Taken before the call, as canCreateFilesIn may have to create something to find its answer.
    const QStringList before = entries();
    QCOMPARE(canCreateFilesIn(folder), writable);
    // The probe leaves nothing behind.
    QCOMPARE(entries(), before);
}

void TestProgramFolder::userDataFolderFollowsXdg()
{
    const QByteArray savedXdg = qgetenv("XDG_DATA_HOME");
    const QByteArray savedHome = qgetenv("HOME");
    // XDG_DATA_HOME wins when it is set, and only the program's own folder name is appended to it.
    qputenv("XDG_DATA_HOME", "/tmp/korvan-xdg-data");
    QCOMPARE(userDataFolder(), QStringLiteral("/tmp/korvan-xdg-data/korvan"));
    // Without XDG_DATA_HOME the answer is built from HOME: /home/writer gives
    // /home/writer/.local/share/korvan.
    qunsetenv("XDG_DATA_HOME");
    qputenv("HOME", "/home/writer");
    QCOMPARE(userDataFolder(), QStringLiteral("/home/writer/.local/share/korvan"));
    qputenv("XDG_DATA_HOME", savedXdg);
    qputenv("HOME", savedHome);
}

// dpkg's own list of the package's files tells which folder the package owns.
void TestProgramFolder::packageFolderIsFound_data()
{
    QTest::addColumn<QString>("listName");
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QString>("folder"); // below the test's root
    QTest::addColumn<bool>("owned");
    // Folders have lines of their own in such a list, so /usr/lib/korvan appears itself and not
    // just as the start of its files' paths.
    const QByteArray list = "/.\n/usr\n/usr/bin\n/usr/bin/korvan\n/usr/lib\n/usr/lib/korvan\n"
                            "/usr/lib/korvan/korvan\n/usr/lib/korvan/comlist.sys\n";
    QTest::newRow("the package's folder") << "korvan.list" << list << "/usr/lib/korvan" << true;
    QTest::newRow("with a trailing slash") << "korvan.list" << list << "/usr/lib/korvan/" << true;
    // For some packages dpkg puts the architecture into the list's name, after a colon.
    QTest::newRow("multi-arch list") << "korvan:amd64.list" << list << "/usr/lib/korvan" << true;
    QTest::newRow("a copy elsewhere") << "korvan.list" << list << "/opt/korvan" << false;
    // The same lines under another package's name: the content alone must not be enough.
    QTest::newRow("another package's list") << "other.list" << list << "/usr/lib/korvan" << false;
    // The null name keeps the test from writing a list, so the info folder stays empty.
    QTest::newRow("no package installed")
        << QString() << QByteArray() << "/usr/lib/korvan" << false;
}

void TestProgramFolder::packageFolderIsFound()
{
    QFETCH(QString, listName);
    QFETCH(QByteArray, list);
    QFETCH(QString, folder);
    QFETCH(bool, owned);
    QTemporaryDir info;
    // The list names the folder as the test sees it: below a temporary root.
    QTemporaryDir root;
    QByteArray rooted;
    // Puts the root in front of each path, so /usr/lib/korvan becomes the root followed by
    // /usr/lib/korvan. The split leaves an empty piece after the last line break; without the
    // check the bare root would be listed as well.
    for (const QByteArray& line : list.split('\n'))
        if (!line.isEmpty())
            rooted += QFile::encodeName(root.path()) + line + '\n';
    if (!listName.isEmpty())
        writeText(info.filePath(listName), rooted);
    // The folder is made for the rows that expect false too, so their answer cannot come from a
    // folder that does not exist.
    QDir().mkpath(root.path() + folder);
    QCOMPARE(ownedByPackage(root.path() + folder, info.path()), owned);
}

void TestProgramFolder::writableExecutableFolderIsKept()
{
    InstalledFolder installed;
    // The same installation as in the read-only test with the flag turned round, so the flag alone
    // makes the difference.
    const ProgramFolder folder = chooseProgramFolder(installed.exe(), true, installed.user());
    QCOMPARE(folder.path, installed.exe() + u'/');
    QCOMPARE(folder.shippedFile(QStringLiteral("comlist.sys")),
             installed.exe() + QStringLiteral("/comlist.sys"));
    // Nothing may appear in the user's data folder when it is not needed.
    QVERIFY(!QFileInfo::exists(installed.user()));
}

void TestProgramFolder::readOnlyInstallUsesTheUserFolder()
{
    InstalledFolder installed;
    const ProgramFolder folder = chooseProgramFolder(installed.exe(), false, installed.user());
    // The path ends with a slash, so a file name can be appended directly.
    QCOMPARE(folder.path, installed.user() + u'/');
    QCOMPARE(folder.file(QStringLiteral("korvan.ini")),
             installed.user() + QStringLiteral("/korvan.ini"));
    // Written files and shipped files part here: file() points to the user's folder while
    // shippedFile() still points beside the executable.
    QCOMPARE(folder.shippedFile(QStringLiteral("comlist.sys")),
             installed.exe() + QStringLiteral("/comlist.sys"));
    QVERIFY(QFileInfo(installed.user()).isDir());
    for (const QString name : {QStringLiteral("example.txt"), QStringLiteral("second.txt")}) {
        const QString copy = installed.user() + QStringLiteral("/include/") + name;
        QCOMPARE(readFileBytes(copy),
                 readFileBytes(installed.exe() + QStringLiteral("/include/") + name));
        // The shipped file is read-only; the user's copy is the user's to edit.
        QVERIFY2(QFileInfo(copy).permissions() & QFile::WriteOwner, qPrintable(copy));
    }
}

void TestProgramFolder::laterStartsLeaveTheUserIncludesAlone()
{
    InstalledFolder installed;
    // The first start fills the user's include folder; the edit and the removal below need its
    // copies.
    chooseProgramFolder(installed.exe(), false, installed.user());
    const QString include = installed.user() + QStringLiteral("/include/");
    writeFileBytes(include + QStringLiteral("example.txt"), "my own blocks\r\n");
    QVERIFY(QFile::remove(include + QStringLiteral("second.txt")));

    // The second start finds the include folder in place. It must neither overwrite the edited
    // file nor bring back the deleted one.
    chooseProgramFolder(installed.exe(), false, installed.user());
    QCOMPARE(readFileBytes(include + QStringLiteral("example.txt")),
             QByteArray("my own blocks\r\n"));
    QVERIFY(!QFileInfo::exists(include + QStringLiteral("second.txt")));
}

void TestProgramFolder::commandsUseTheChosenFolders()
{
    InstalledFolder installed;
    QTemporaryDir elsewhere; // the current folder, without a comlist.sys
    const QString savedCurrent = QDir::currentPath();
    // A command that looked in the current folder instead of the chosen ones would find nothing
    // here.
    QDir::setCurrent(elsewhere.path());
    {
        ScriptedDialogs dialogs;
        // Declared after the dialogs it is given, so it is destroyed before them.
        TMainForm form(chooseProgramFolder(installed.exe(), false, installed.user()), dialogs);
        RichEdit& command = *form.CommandEdit;
        auto run = [&](const QString& text) {
            command.setText(text);
            // Enter has to arrive behind the closing >> of the command.
            command.moveCursor(QTextCursor::End);
            QTest::keyClick(&command, Qt::Key_Return);
            // Enter's own line break follows the output.
            return command.text().chopped(2);
        };
        // The output replaces the command and ends with its own line break. The editor thus holds
        // the folder, a slash and two line breaks, and run() cuts off the last one.
        QCOMPARE(run(QStringLiteral("cur_dir>>")), installed.user() + QStringLiteral("/\r\n"));
        form.TextEdit->setText(QStringLiteral("backed up"));
        run(QStringLiteral("bk>>"));
        QCOMPARE(readFileBytes(installed.user() + QStringLiteral("/backup/backup.bk")),
                 QByteArray("backed up"));
        // The backup went to the user's folder and left no trace beside the executable, which a
        // read-only installation could not have taken.
        QVERIFY(!QFileInfo::exists(installed.exe() + QStringLiteral("/backup")));

        // The command list is shipped with the program, not copied to the user's folder.
        run(QStringLiteral("command_list>>"));
        QVERIFY(form.NewForm);
        QCOMPARE(form.NewForm->NewEdit->text(), QStringLiteral("shipped list\r\n"));
        QVERIFY2(dialogs.errors().isEmpty(), qPrintable(dialogs.errors().join(u'\n')));
    }
    QDir::setCurrent(savedCurrent);
}

QTEST_MAIN(TestProgramFolder)
#include "tst_programfolder.moc"
