#include "FaultInjector.h"
#include "MainFormFixture.h"
#include "NeededTool.h"
#include "document/BackupFiles.h"
#include "document/DocumentFile.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <functional>
#include <unistd.h>
#include <memory>

Q_DECLARE_METATYPE(Fault)

// Every writer of the program against a file system that fails under it: the old file stays
// byte for byte, nothing is left beside it, the user is told, and nothing counts as saved.
class TestWriteFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();
    void failedFolderSyncIsReported_data();
    void failedFolderSyncIsReported();
    void settingsUnwritableAtClose_data();
    void settingsUnwritableAtClose();
    void unwritableFolderWritesInPlace_data();
    void unwritableFolderWritesInPlace();
    void failedInPlaceWrite_data();
    void failedInPlaceWrite();
    void fullFileSystem();
};

namespace {

const QString NewText = u"new あ\nsecond line"_qs;
const QByteArray NewBytes = "new \x82\xa0\r\nsecond line";
const QByteArray OldBytes = "old \x82\xa2\r\nkept as it was\r\n";
const QString QuitQuestion = u"終了します。"_qs;

QString cannotWrite(const QString& path)
{
    return path + u" に書き込めません"_qs;
}

// One writer of the program, set up to replace an old file; run() scripts the answers a user
// gives and starts the writer the way the user does.
class Scene
{
public:
    explicit Scene(const QString& writer) : m_writer(writer)
    {
        TMainForm& form = f.form();
        const QString docs = f.folder() + u"docs"_qs;
        QDir().mkpath(docs);
        const QString doc = docs + u"/doc.txt"_qs;
        if (writer == u"settings") {
            target = f.folder() + u"korvan.ini"_qs;
            document = false;
            form.CommandEdit->setWordWrap(false); // so the new file differs from the old
        } else if (writer == u"backup tick") {
            target = intervalBackupPath(form.Core, form.Folder);
        } else if (writer == u"bk") {
            target = backupPath(form.Core, form.Folder);
        } else {
            target = doc;
        }
        if (document) {
            makeFolderFor(target);
            writeFileBytes(target, OldBytes);
            if (writer != u"save as") {
                writeFileBytes(doc, OldBytes);
                form.openDocument(doc);
            }
            f.text().setText(NewText);
            f.text().setModified(true);
        }
        oldBytes = readFileBytes(target);
        folder = QDir::cleanPath(QFileInfo(target).absolutePath());
    }

    void run()
    {
        TMainForm& form = f.form();
        if (m_writer == u"save") {
            form.SaveButton->click();
        } else if (m_writer == u"save as") {
            f.dialogs().answerFile(target);
            f.dialogs().answer(Dialogs::Answer::Yes); // overwrite
            form.SaveAs->trigger();
        } else if (m_writer == u"exit") {
            f.dialogs().answer(Dialogs::Answer::Yes); // save the changes
            f.dialogs().answer(Dialogs::Answer::No);  // but keep running
            form.Exit->trigger();
        } else if (m_writer == u"autosave tick") {
            tick(form.SaveTimer);
        } else if (m_writer == u"backup tick") {
            tick(form.BackupTimer);
        } else if (m_writer == u"bk") {
            f.runCommand(u"bk>>"_qs);
        } else if (m_writer == u"settings") {
            f.dialogs().answer(Dialogs::Answer::Yes);
            form.close();
        } else {
            QFAIL("unknown writer");
        }
    }

    // Every writer of the document's text counts it as saved but the interval backup, which
    // did not write the document's own file.
    bool clearsModified() const { return document && m_writer != u"backup tick"; }

    bool holdsNewVersion() const
    {
        const QByteArray now = readFileBytes(target);
        return document ? now == NewBytes : now.contains("CommandEditWrap=0\r\n");
    }

    MainFormFixture f;
    QString target;
    QString folder; // the folder target lies in
    QByteArray oldBytes;
    bool document = true; // the writer saves the document, so its modified flag counts

private:
    QString m_writer;
};

// After a failure: the user was told about the file, nothing counts as saved.
void checkReported(Scene& s)
{
    QCOMPARE(s.f.dialogs().errors(), QStringList{cannotWrite(s.target)});
    QVERIFY(!s.f.dialogs().questions().contains(QuitQuestion) || !s.document);
    if (s.document) {
        QVERIFY(s.f.text().isModified());
        QCOMPARE(s.f.document(), u"new あ\r\nsecond line"_qs);
    }
}

const QStringList Writers = {u"save"_qs,        u"save as"_qs, u"exit"_qs,    u"autosave tick"_qs,
                             u"backup tick"_qs, u"bk"_qs,      u"settings"_qs};
// The writers every fault is tried on; the others get a few.
const QStringList FullyTried = {u"save"_qs, u"backup tick"_qs, u"settings"_qs};

} // namespace

void TestWriteFaults::failedWriteKeepsOldFile_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<Fault>("fault");

    struct Case
    {
        const char* name;
        Fault fault;
        bool everyWriter;
    };
    const Case cases[] = {
        {"ENOSPC on write", {u"write"_qs, u"ENOSPC"_qs}, true},
        {"ENOSPC after a short write", {u"write"_qs, u"ENOSPC"_qs, u"1+"_qs, true}, false},
        {"EIO on write", {u"write"_qs, u"EIO"_qs}, false},
        {"EIO on the file's fsync", {u"fsync"_qs, u"EIO"_qs, u"1"_qs}, true},
        {"EIO on rename", {u"rename"_qs, u"EIO"_qs}, true},
        {"ENOSPC on rename", {u"rename"_qs, u"ENOSPC"_qs}, false},
        {"EIO creating the temporary file", {u"create"_qs, u"EIO"_qs}, false},

        {"read-only file system", {u"create"_qs, u"EROFS"_qs}, false},
    };
    for (const QString& writer : Writers) {
        for (const Case& c : cases) {
            if (!c.everyWriter && !FullyTried.contains(writer))
                continue;
            for (const bool noTmpfile : {false, true}) {
                Fault fault = c.fault;
                fault.noTmpfile = noTmpfile;
                QTest::addRow("%s, %s%s", qPrintable(writer), c.name,
                              noTmpfile ? ", named temporary" : "")
                    << writer << fault;
            }
        }
    }
    // The settings file's folder is the program folder, where a safety copy would go as well.
    QTest::newRow("settings, read-only folder")
        << u"settings"_qs << Fault{u"create"_qs, u"EACCES"_qs};
}

void TestWriteFaults::failedWriteKeepsOldFile()
{
    QFETCH(QString, writer);
    QFETCH(Fault, fault);
    Scene s(writer);
    const QStringList before = folderEntries(s.folder);

    const long hits = injectFault(fault, s.folder, [&] { s.run(); });
    QVERIFY2(hits > 0, "no fault was injected");
    QCOMPARE(readFileBytes(s.target), s.oldBytes);
    QCOMPARE(folderEntries(s.folder), before);
    checkReported(s);

    // Once the disk is back, the same writer succeeds on the same file system.
    s.f.dialogs().clear();
    Fault none;
    none.noTmpfile = fault.noTmpfile;
    QCOMPARE(injectFault(none, s.folder, [&] { s.run(); }), 0);
    QCOMPARE(s.f.dialogs().errors(), QStringList());
    QVERIFY(s.holdsNewVersion());
    QCOMPARE(folderEntries(s.folder), before);
    if (s.document)
        QCOMPARE(s.f.text().isModified(), !s.clearsModified());
}

void TestWriteFaults::failedFolderSyncIsReported_data()
{
    QTest::addColumn<QString>("writer");
    for (const QString& writer : FullyTried)
        QTest::newRow(qPrintable(writer)) << writer;
}

// The new file is complete and in place, but its folder entry may not survive a power loss:
// the user is told and the document still counts as unsaved.
void TestWriteFaults::failedFolderSyncIsReported()
{
    QFETCH(QString, writer);
    Scene s(writer);
    const QStringList before = folderEntries(s.folder);

    const long hits = injectFault({u"fsync"_qs}, s.folder + u'$', [&] { s.run(); });
    QVERIFY2(hits > 0, "no fault was injected");
    QVERIFY(s.holdsNewVersion());
    QCOMPARE(folderEntries(s.folder), before);
    checkReported(s);
}

void TestWriteFaults::settingsUnwritableAtClose_data()
{
    QTest::addColumn<QString>("cause");
    QTest::newRow("read-only file") << u"read-only file"_qs;
    QTest::newRow("program folder removed") << u"folder removed"_qs;
    // A file that is there but cannot be read is not replaced by one with our keys alone.
    QTest::newRow("unreadable file") << u"unreadable: open"_qs;
    QTest::newRow("read fails") << u"unreadable: read"_qs;
}

// Closing still ends the program, after saying the settings could not be kept.
void TestWriteFaults::settingsUnwritableAtClose()
{
    QFETCH(QString, cause);
    Scene s(u"settings"_qs);
    s.f.dialogs().answer(Dialogs::Answer::Yes);
    if (cause.startsWith(u"unreadable: ")) {
        Fault fault;
        fault.calls = cause.mid(12);
        fault.error = cause.endsWith(u"open") ? u"EACCES"_qs : u"EIO"_qs;
        QVERIFY(injectFault(fault, s.target + u'$', [&] { QVERIFY(s.f.form().close()); }) > 0);
    } else {
        if (cause == u"read-only file") {
            QVERIFY(QFile::setPermissions(s.target, QFile::ReadOwner | QFile::ReadGroup));
        } else {
            QVERIFY(QDir(s.folder).removeRecursively());
            s.oldBytes.clear();
        }
        QVERIFY(s.f.form().close());
    }
    QCOMPARE(s.f.dialogs().errors(), QStringList{cannotWrite(s.target)});
    QCOMPARE(readFileBytes(s.target), s.oldBytes);
    if (cause != u"folder removed")
        QCOMPARE(folderEntries(s.folder),
                 (QStringList{u"backup"_qs, u"docs"_qs, u"korvan.ini"_qs}));
}

void TestWriteFaults::unwritableFolderWritesInPlace_data()
{
    QTest::addColumn<QString>("writer");
    QTest::newRow("save") << u"save"_qs;
    QTest::newRow("backup tick") << u"backup tick"_qs;
}

// No file can be created beside the document: it is rewritten in place, its safety copy kept
// in the program folder's recovery/ meanwhile.
void TestWriteFaults::unwritableFolderWritesInPlace()
{
    QFETCH(QString, writer);
    Scene s(writer);
    const QStringList before = folderEntries(s.folder);

    const long hits = injectFault({u"create"_qs, u"EACCES"_qs}, s.folder + u'/',
                                  [&] { s.run(); });
    QVERIFY2(hits > 0, "no fault was injected");
    QCOMPARE(s.f.dialogs().errors(), QStringList());
    QVERIFY(s.holdsNewVersion());
    QCOMPARE(s.f.text().isModified(), !s.clearsModified());
    QCOMPARE(folderEntries(s.folder), before);
    const QStringList recovery = folderEntries(s.f.folder() + u"recovery"_qs);
    QCOMPARE(recovery.filter(u".korvan-"_qs), QStringList());
}

void TestWriteFaults::failedInPlaceWrite_data()
{
    QTest::addColumn<QString>("at");
    QTest::addColumn<bool>("undone");
    // The first write makes the safety copy, the second starts rewriting the file.
    QTest::newRow("rewrite fails, old content put back") << u"2"_qs << true;
    QTest::newRow("rewrite and putting back fail") << u"2+"_qs << false;
}

// A file with a second name is rewritten in place. When that fails, the file is given its old
// content back from the safety copy; when even that fails, the message names the copy.
void TestWriteFaults::failedInPlaceWrite()
{
    QFETCH(QString, at);
    QFETCH(bool, undone);
    Scene s(u"save"_qs);
    const QString link = s.folder + u"/other name"_qs;
    QVERIFY(::link(QFile::encodeName(s.target).constData(), QFile::encodeName(link).constData()) ==
            0);
    const QStringList before = folderEntries(s.folder);
    const QString copy = s.target + u".korvan-copy"_qs;

    const long hits =
        injectFault({u"write"_qs, u"ENOSPC"_qs, at}, s.folder + u'/', [&] { s.run(); });
    QVERIFY2(hits > 0, "no fault was injected");
    if (undone) {
        checkReported(s);
        QCOMPARE(readFileBytes(s.target), s.oldBytes);
        QCOMPARE(folderEntries(s.folder), before);
    } else {
        QCOMPARE(s.f.dialogs().errors(),
                 QStringList{cannotWrite(s.target) + u"\n元の内容は "_qs + copy +
                             u" に残っています。"_qs});
        QCOMPARE(readFileBytes(copy), s.oldBytes);
        QVERIFY(s.f.text().isModified());
    }
    QCOMPARE(readFileBytes(link), readFileBytes(s.target));

    s.f.dialogs().clear();
    s.run();
    QCOMPARE(s.f.dialogs().errors(), QStringList());
    QVERIFY(s.holdsNewVersion());
    QCOMPARE(readFileBytes(link), NewBytes);
    if (undone) {
        QCOMPARE(folderEntries(s.folder), before);
        return;
    }
    // The copy the failure named is the only old text: the next save keeps it, and says where.
    const QStringList kept = QDir(s.folder).entryList({u"*.korvan-old.*"_qs}, QDir::Files);
    QCOMPARE(kept.size(), qsizetype(1));
    QCOMPARE(readFileBytes(s.folder + u'/' + kept.first()), s.oldBytes);
    const QStringList now = folderEntries(s.folder);
    QCOMPARE(QSet<QString>(now.begin(), now.end()),
             QSet<QString>(before.begin(), before.end()) + QSet<QString>{kept.first()});
    QVERIFY(s.f.dialogs().texts(u"message"_qs).join(u'\n').contains(kept.first()));
}

// A real file system too small for the new version: the kernel's own ENOSPC, after a write
// that stored part of the bytes. Runs where the system lets a user mount a small tmpfs in a
// namespace of its own.
void TestWriteFaults::fullFileSystem()
{
    QTemporaryDir mountPoint;
    QVERIFY(mountPoint.isValid());
    QProcess child;
    child.start(u"unshare"_qs,
                {u"-Urm"_qs, u"/bin/sh"_qs, u"-c"_qs,
                 u"mount -t tmpfs -o size=64k korvan-full \"$0\" && exec \"$1\" --fill \"$0\""_qs,
                 mountPoint.path(), QCoreApplication::applicationFilePath()});
    QVERIFY(child.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    if (!out.startsWith(u"started\n"))
        SKIP_WITHOUT(qPrintable(u"no small file system can be mounted here: "_qs +
                         QString::fromLocal8Bit(child.readAllStandardError()).trimmed()));
    QString expected = u"started\n"_qs;
    for (const char* temporary : {"unnamed", "named"})
        for (const int kilobytes : {12, 200})
            expected += u"%1 temporary, %2 KB: refused, old file kept, folder: doc.txt, filler, "
                        "next write fits\n"_qs.arg(QLatin1String(temporary))
                            .arg(kilobytes);
    QCOMPARE(out, expected);
    QCOMPARE(child.exitCode(), 0);
}

namespace {

// Inside the small file system, nearly full: writes too large for it, one of them small enough
// to sit in a write buffer until the file is closed; then one that fits.
int fillChild(const QString& folder)
{
    std::printf("started\n");
    const QString path = folder + u"/doc.txt"_qs;
    writeFileBytes(folder + u"/filler"_qs, QByteArray(52 * 1024, 'f')); // 8 KB stay free
    for (const bool noTmpfile : {false, true}) {
        for (const int kilobytes : {12, 200}) {
            writeDocumentFile(path, u"old"_qs);
            QString outcome = u"written"_qs;
            Fault none;
            none.noTmpfile = noTmpfile;
            injectFault(none, folder, [&] {
                try {
                    writeDocumentFile(path, QString(kilobytes * 1024, u'x'));
                } catch (const PlatformError& e) {
                    outcome = e.message() == cannotWrite(path) ? u"refused"_qs : e.message();
                }
            });
            const bool kept = readFileBytes(path) == "old";
            const QString listing = folderEntries(folder).join(u", ");
            bool fits = false;
            injectFault(none, folder, [&] {
                try {
                    writeDocumentFile(path, QString(4 * 1024, u'y'));
                    fits = readFileBytes(path) == QByteArray(4 * 1024, 'y');
                } catch (const PlatformError&) {
                }
            });
            std::printf("%s, %d KB: %s, %s, folder: %s, %s\n",
                        noTmpfile ? "named temporary" : "unnamed temporary", kilobytes,
                        qPrintable(outcome), kept ? "old file kept" : "old file changed",
                        qPrintable(listing), fits ? "next write fits" : "next write failed");
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    runUnderFaultShim(argv);
    if (argc == 3 && qstrcmp(argv[1], "--fill") == 0)
        return fillChild(QString::fromLocal8Bit(argv[2]));
    QApplication app(argc, argv);
    TestWriteFaults test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_write_faults.moc"
