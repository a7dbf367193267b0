#include "MainFormFixture.h"

#include <QDir>
#include <QFile>
#include <QTimer>

namespace {

// A tick as the timer delivers it: through the window's own connection and error guard.
void tick(QTimer* timer)
{
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection));
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// Dialogs whose error box lets ticks through while it waits, as a real one does.
class TickingDialogs : public ScriptedDialogs
{
public:
    QTimer* timer = nullptr;
    void error(const QString& text) override
    {
        ScriptedDialogs::error(text);
        if (m_depth++ < 3)
            tick(timer);
        --m_depth;
    }

private:
    int m_depth = 0;
};

} // namespace

// Autosave and interval backup ticks.
class BackupTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void autosaveRewritesNamedDocument();
    void autosaveSkipsUntitled();
    void backupTickWrites_data();
    void backupTickWrites();
    void backupTickLeavesDocumentFile();
    void failingTickReportedOnce_data();
    void failingTickReportedOnce();
    void ticksDuringErrorBoxStayQuiet();
    void switchedOnTimerWrites();
};

void BackupTest::autosaveRewritesNamedDocument()
{
    MainFormFixture f;
    const QString document = f.folder() + QStringLiteral("doc.txt");
    f.form().Core.FileName = document;
    f.text().setText(QStringLiteral("a\nb"));
    f.text().setModified(true);
    tick(f.form().SaveTimer);
    QCOMPARE(readFileBytes(document), QByteArray("a\r\nb"));
    QVERIFY(!f.text().isModified());

    // Unchanged text is written again: the file is put back as the editor shows it.
    writeFileBytes(document, "changed elsewhere");
    tick(f.form().SaveTimer);
    QCOMPARE(readFileBytes(document), QByteArray("a\r\nb"));
    QVERIFY(f.dialogs().requests().isEmpty());
}

void BackupTest::autosaveSkipsUntitled()
{
    MainFormFixture f;
    f.text().setText(QStringLiteral("text"));
    f.text().setModified(true);
    const QStringList before = entries(f.folder());
    tick(f.form().SaveTimer);
    QCOMPARE(entries(f.folder()), before);
    QVERIFY(!QFile::exists(f.folder() + KorvanCore::Untitled));
    QVERIFY(f.text().isModified());
    QVERIFY(f.dialogs().requests().isEmpty());
}

void BackupTest::backupTickWrites_data()
{
    QTest::addColumn<QString>("backupName"); // "@" stands for the program folder
    QTest::addColumn<QString>("written");    // below the program folder
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("default creates folder") << "Defalt"
                                            << "backup/backup.tbk"
                                            << "x\ny" << QByteArray("x\r\ny");
    QTest::newRow("empty document") << "Defalt"
                                    << "backup/backup.tbk"
                                    << "" << QByteArray("");
    QTest::newRow("missing folders") << "@a/b/c.tbk"
                                     << "a/b/c.tbk"
                                     << "全角" << QByteArray("\x91\x53\x8a\x70");
    QTest::newRow("relative name") << "sub/r.tbk"
                                   << "sub/r.tbk"
                                   << "r" << QByteArray("r");
    QTest::newRow("default is case-sensitive") << "DEFALT"
                                               << "DEFALT"
                                               << "d" << QByteArray("d");
}

void BackupTest::backupTickWrites()
{
    QFETCH(QString, backupName);
    QFETCH(QString, written);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);

    MainFormFixture f;
    QDir(f.folder() + QStringLiteral("backup")).removeRecursively();
    f.form().Core.IntervalBackupFileName = QString(backupName).replace(u'@', f.folder());
    f.text().setText(text);
    f.text().setModified(true);
    tick(f.form().BackupTimer);
    QVERIFY(QFile::exists(f.folder() + written));
    QCOMPARE(readFileBytes(f.folder() + written), bytes);
    QVERIFY(!f.text().isModified());
    QCOMPARE(f.form().Core.FileName, KorvanCore::Untitled);
    QVERIFY(f.dialogs().requests().isEmpty());
}

void BackupTest::backupTickLeavesDocumentFile()
{
    MainFormFixture f;
    const QString document = f.folder() + QStringLiteral("doc.txt");
    writeFileBytes(document, "old");
    f.form().Core.FileName = document;
    f.text().setText(QStringLiteral("new"));
    f.text().setModified(true);
    tick(f.form().BackupTimer);
    QCOMPARE(readFileBytes(f.folder() + QStringLiteral("backup/backup.tbk")), QByteArray("new"));
    QCOMPARE(readFileBytes(document), QByteArray("old"));
    QVERIFY(!f.text().isModified());
}

void BackupTest::failingTickReportedOnce_data()
{
    QTest::addColumn<bool>("autosave");
    QTest::newRow("autosave") << true;
    QTest::newRow("interval backup") << false;
}

// A file in place of the target's folder makes every write fail until it is taken away.
void BackupTest::failingTickReportedOnce()
{
    QFETCH(bool, autosave);

    MainFormFixture f;
    QTimer* timer = autosave ? f.form().SaveTimer : f.form().BackupTimer;
    const QString blocker = f.folder() + QStringLiteral("blocked");
    const QString target = blocker + QStringLiteral("/file.txt");
    const QString failure = target + QStringLiteral(" に書き込めません");
    if (autosave)
        f.form().Core.FileName = target;
    else
        f.form().Core.IntervalBackupFileName = target;
    f.text().setText(QStringLiteral("text"));
    f.text().setModified(true);

    writeFileBytes(blocker, "");
    for (int i = 0; i < 3; ++i)
        tick(timer);
    QCOMPARE(f.dialogs().errors(), QStringList{failure});
    QVERIFY(f.text().isModified()); // nothing was saved

    QVERIFY(QFile::remove(blocker));
    QVERIFY(QDir().mkpath(blocker));
    tick(timer);
    QCOMPARE(readFileBytes(target), QByteArray("text"));
    QVERIFY(!f.text().isModified());
    QCOMPARE(f.dialogs().errors(), QStringList{failure});

    // After a success the next failure is news again.
    QVERIFY(QDir(blocker).removeRecursively());
    writeFileBytes(blocker, "");
    f.text().setModified(true);
    tick(timer);
    tick(timer);
    QCOMPARE(f.dialogs().errors(), (QStringList{failure, failure}));

    // So is a failure on another file.
    const QString other = blocker + QStringLiteral("/other.txt");
    if (autosave)
        f.form().Core.FileName = other;
    else
        f.form().Core.IntervalBackupFileName = other;
    tick(timer);
    QCOMPARE(f.dialogs().errors(),
             (QStringList{failure, failure, other + QStringLiteral(" に書き込めません")}));
    QVERIFY(f.text().isModified());
}

// While the first failure's box waits, further ticks keep failing without opening more boxes.
void BackupTest::ticksDuringErrorBoxStayQuiet()
{
    QTemporaryDir dir;
    TickingDialogs dialogs;
    TMainForm form(ProgramFolder{dir.path() + u'/'}, dialogs);
    dialogs.timer = form.BackupTimer;
    writeFileBytes(dir.path() + QStringLiteral("/blocked"), "");
    const QString target = dir.path() + QStringLiteral("/blocked/b.tbk");
    form.Core.IntervalBackupFileName = target;
    form.TextEdit->setText(QStringLiteral("text"));
    form.TextEdit->setModified(true);
    tick(form.BackupTimer);
    QCOMPARE(dialogs.errors(), QStringList{target + QStringLiteral(" に書き込めません")});
    QVERIFY(form.TextEdit->isModified());
}

// The commands' timers really drive the ticks.
void BackupTest::switchedOnTimerWrites()
{
    MainFormFixture f;
    const QString document = f.folder() + QStringLiteral("doc.txt");
    f.form().Core.FileName = document;
    f.text().setText(QStringLiteral("auto"));
    f.runCommand(QStringLiteral("save_timer=on>>"));
    f.runCommand(QStringLiteral("backup_timer=on>>"));
    QTRY_COMPARE_WITH_TIMEOUT(readFileBytes(document), QByteArray("auto"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(readFileBytes(f.folder() + QStringLiteral("backup/backup.tbk")),
                              QByteArray("auto"), 10000);
    f.runCommand(QStringLiteral("save_timer=off>>"));
    f.runCommand(QStringLiteral("backup_timer=off>>"));
    QVERIFY(!f.form().SaveTimer->isActive());
    QVERIFY(!f.form().BackupTimer->isActive());
}

QTEST_MAIN(BackupTest)
#include "tst_backup.moc"
