/*
 * Drives the two timers, cur_dir and bk through the command editor and checks the QTimer objects,
 * the editor's answer and the files on disk. Intervals are typed in seconds and kept in
 * milliseconds, and each timer has its own switch and its own period. A command that is not
 * understood stays as typed; one with a bad number, or a backup that fails, stays too and brings
 * up an error dialog. Backups go to the file named by Core.BackupFileName, so the tests set that
 * name before running bk.
 */
#include "MainFormFixture.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

// The timer and backup commands, driven through the command editor as a user types them.
class TimerCommandsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void timersStartStoppedAtOneSecond();
    void switchTimer_data();
    void switchTimer();
    void setInterval_data();
    void setInterval();
    void badNumberChangesNothing_data();
    void badNumberChangesNothing();
    void sameSettingKeepsCountdown_data();
    void sameSettingKeepsCountdown();
    void curDir_data();
    void curDir();
    void bkWritesBackupFile_data();
    void bkWritesBackupFile();
    void bkNotRun_data();
    void bkNotRun();
    void bkLeavesDocumentFile();
    void bkFailureIsShown();
    void bkUnencodableCharacter();
};

void TimerCommandsTest::timersStartStoppedAtOneSecond()
{
    MainFormFixture f;
    // Both timers have a period from the start, so switching one on without setting an interval
    // gives one tick a second.
    for (QTimer* timer : {f.form().SaveTimer, f.form().BackupTimer}) {
        QVERIFY(!timer->isActive());
        QCOMPARE(timer->interval(), 1000);
    }
}

void TimerCommandsTest::switchTimer_data()
{
    // When true both timers run beforehand, so switching one off also shows that the other keeps
    // running.
    QTest::addColumn<bool>("startOn");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("output"); // its one line; empty: the command stays as typed
    QTest::addColumn<bool>("saveOn");
    QTest::addColumn<bool>("backupOn");

    QTest::newRow("save on") << false << "save_timer=on>>"
                             << "SaveTimer ON" << true << false;
    QTest::newRow("backup on") << false << "backup_timer=on>>"
                               << "BackupTimer ON" << false << true;
    // Blanks and breaks around the name and around the word are dropped. The ideographic space, a
    // few rows below, is not, so that command does not run.
    QTest::newRow("blanks trimmed") << false << " save_timer = on \n>>"
                                    << "SaveTimer ON" << true << false;
    QTest::newRow("save off") << true << "save_timer=off>>"
                              << "SaveTimer OFF" << false << true;
    QTest::newRow("backup off") << true << "backup_timer=off>>"
                                << "BackupTimer OFF" << true << false;
    // Switching off a stopped timer is no error and is answered as usual.
    QTest::newRow("off when off") << false << "save_timer=off>>"
                                  << "SaveTimer OFF" << false << false;
    QTest::newRow("case matters") << false << "save_timer=ON>>"
                                  << "" << false << false;
    QTest::newRow("ideographic space kept") << false << "save_timer=on\u3000>>"
                                            << "" << false << false;
    QTest::newRow("other word") << true << "backup_timer=yes>>"
                                << "" << true << true;
    // The name has to stand alone before the equals sign; with another word behind it nothing
    // runs.
    QTest::newRow("name part") << false << "save_timer x=on>>"
                               << "" << false << false;
}

void TimerCommandsTest::switchTimer()
{
    QFETCH(bool, startOn);
    QFETCH(QString, command);
    QFETCH(QString, output);
    QFETCH(bool, saveOn);
    QFETCH(bool, backupOn);

    MainFormFixture f;
    if (startOn) {
        f.form().SaveTimer->start();
        f.form().BackupTimer->start();
    }
    f.runCommand(command);
    QCOMPARE(f.output(), output.isEmpty() ? command : output + QStringLiteral("\r\n"));
    QCOMPARE(f.form().SaveTimer->isActive(), saveOn);
    QCOMPARE(f.form().BackupTimer->isActive(), backupOn);
    // Switching a timer must not touch its period.
    QCOMPARE(f.form().SaveTimer->interval(), 1000);
    QCOMPARE(f.form().BackupTimer->interval(), 1000);
    QVERIFY(f.dialogs().requests().isEmpty());
}

void TimerCommandsTest::setInterval_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("output"); // its one line; empty: the command stays as typed
    QTest::addColumn<int>("saveInterval");
    QTest::addColumn<int>("backupInterval");

    QTest::newRow("save 60") << "save_interval=60>>"
                             << "SaveInterval 60" << 60000 << 1000;
    // A leading zero does not mean octal: 060 is 60 seconds and not 48. Hex needs its prefix, so
    // $10 is 16 seconds. The answer gives the number back in plain decimal.
    QTest::newRow("leading zero") << "save_interval=060>>"
                                  << "SaveInterval 60" << 60000 << 1000;
    QTest::newRow("plus sign") << "save_interval=+60>>"
                               << "SaveInterval 60" << 60000 << 1000;
    QTest::newRow("hex") << "save_interval=$10>>"
                         << "SaveInterval 16" << 16000 << 1000;
    QTest::newRow("backup 600") << "backup_interval= 600 >>"
                                << "BackupInterval 600" << 1000 << 600000;
    // One second is also the starting value, so only the answer shows that the command ran.
    QTest::newRow("one second") << "backup_interval=1>>"
                                << "BackupInterval 1" << 1000 << 1000;
    // The largest whole number of seconds whose milliseconds fit a 32-bit int: 2147483 * 1000 =
    // 2147483000, below the limit of 2147483647. One second more gives 2147484000, which is above
    // it.
    QTest::newRow("longest") << "save_interval=2147483>>"
                             << "SaveInterval 2147483" << 2147483000 << 1000;
    // Zero, negative and missing numbers are passed over without a dialog: the command stays in
    // the editor and the period stays as it was.
    QTest::newRow("zero") << "save_interval=0>>"
                          << "" << 1000 << 1000;
    QTest::newRow("negative") << "save_interval=-5>>"
                              << "" << 1000 << 1000;
    QTest::newRow("empty") << "save_interval=>>"
                           << "" << 1000 << 1000;
    QTest::newRow("blank") << "backup_interval= \t >>"
                           << "" << 1000 << 1000;
    // The milliseconds would not fit the timer.
    QTest::newRow("too long") << "save_interval=2147484>>"
                              << "SaveInterval 2147484 is too long (at most 2147483)" << 1000
                              << 1000;
    // The number itself is a valid int, so it gets the answer about the limit. The multiplication
    // by 1000 must not be allowed to wrap round into a period that looks valid.
    QTest::newRow("largest number")
        << "backup_interval=2147483647>>"
        << "BackupInterval 2147483647 is too long (at most 2147483)" << 1000 << 1000;
}

void TimerCommandsTest::setInterval()
{
    QFETCH(QString, command);
    QFETCH(QString, output);
    QFETCH(int, saveInterval);
    QFETCH(int, backupInterval);

    MainFormFixture f;
    f.runCommand(command);
    QCOMPARE(f.output(), output.isEmpty() ? command : output + QStringLiteral("\r\n"));
    QCOMPARE(f.form().SaveTimer->interval(), saveInterval);
    QCOMPARE(f.form().BackupTimer->interval(), backupInterval);
    // Setting a period never switches a timer on.
    QVERIFY(!f.form().SaveTimer->isActive());
    QVERIFY(!f.form().BackupTimer->isActive());
    QVERIFY(f.dialogs().requests().isEmpty());
}

void TimerCommandsTest::badNumberChangesNothing_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("error");

    QTest::newRow("letters") << "save_interval=x>>"
                             << "'x' は整数ではありません";
    // A number that does not fit 32 bits is reported in the same words as letters are, unlike one
    // that fits but is too long for the timer.
    QTest::newRow("beyond 32 bits") << "backup_interval=99999999999>>"
                                    << "'99999999999' は整数ではありません";
    QTest::newRow("full-width digits") << "save_interval=６０>>"
                                       << "'６０' は整数ではありません";
}

void TimerCommandsTest::badNumberChangesNothing()
{
    QFETCH(QString, command);
    QFETCH(QString, error);

    MainFormFixture f;
    // A period other than the starting one, so that a command falling back to 1000 would be
    // noticed.
    f.form().SaveTimer->setInterval(5000);
    f.runCommand(command);
    QCOMPARE(f.dialogs().errors(), QStringList{error});
    QCOMPARE(f.output(), command);
    QCOMPARE(f.form().SaveTimer->interval(), 5000);
    QCOMPARE(f.form().BackupTimer->interval(), 1000);
}

void TimerCommandsTest::sameSettingKeepsCountdown_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("interval");
    QTest::addColumn<bool>("restarted");

    // Starting a running QTimer again, or setting its interval, begins the countdown afresh. A
    // user who repeats a setting must not put off the next save that way, so an unchanged setting
    // has to leave the timer alone.
    QTest::newRow("on again") << "save_timer=on>>"
                              << "SaveTimer ON" << 60000 << false;
    QTest::newRow("same interval") << "save_interval=60>>"
                                   << "SaveInterval 60" << 60000 << false;
    // Values are compared as numbers and not as typed: 0x3C is 60, the period already set.
    QTest::newRow("same interval spelt otherwise") << "save_interval=0x3C>>"
                                                   << "SaveInterval 60" << 60000 << false;
    QTest::newRow("other timer") << "backup_interval=30>>"
                                 << "BackupInterval 30" << 60000 << false;
    QTest::newRow("new interval") << "save_interval=61>>"
                                  << "SaveInterval 61" << 61000 << true;
}

// A countdown that was left alone has run on; one that restarted is (almost) full again.
void TimerCommandsTest::sameSettingKeepsCountdown()
{
    QFETCH(QString, command);
    QFETCH(QString, output);
    QFETCH(int, interval);
    QFETCH(bool, restarted);

    MainFormFixture f;
    QTimer& timer = *f.form().SaveTimer;
    timer.setTimerType(Qt::PreciseTimer); // so remainingTime() is exact
    f.runCommand(QStringLiteral("save_interval=60>>"));
    f.runCommand(QStringLiteral("save_timer=on>>"));
    QVERIFY(timer.isActive());
    // Long enough to tell the two cases apart. A timer left alone has at most 59700 ms of its
    // 60000 left, under the bound of 59750. One restarted at 61000 must have more than 60750 left,
    // which allows 250 ms for running the command.
    QTest::qWait(300);
    f.runCommand(command);
    QCOMPARE(f.output(), output + QStringLiteral("\r\n"));
    QVERIFY(timer.isActive());
    QCOMPARE(timer.interval(), interval);
    const int remaining = timer.remainingTime();
    if (restarted)
        QVERIFY2(remaining > interval - 250, qPrintable(QString::number(remaining)));
    else
        QVERIFY2(remaining <= interval - 250, qPrintable(QString::number(remaining)));
}

void TimerCommandsTest::curDir_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("runs");

    QTest::newRow("bare") << "cur_dir>>" << true;
    QTest::newRow("blanks and lines") << "  cur_dir \r\n >>" << true;
    // An equals sign before the name does no harm, but one behind it, even after the >>, keeps the
    // command from running.
    QTest::newRow("= before it") << "a=b cur_dir>>" << true;
    QTest::newRow("= after it") << "cur_dir>> x=1" << false;
    QTest::newRow("= as argument") << "cur_dir=a>>" << false;
    QTest::newRow("name part") << "cur_dirx>>" << false;
}

void TimerCommandsTest::curDir()
{
    QFETCH(QString, command);
    QFETCH(bool, runs);

    MainFormFixture f;
    // Run from another folder, so the working folder cannot pass for the program's.
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    // Puts the working folder back even when a comparison fails and returns early. It is declared
    // after the temporary folder and so runs first: the process has left that folder before it is
    // removed.
    const auto back = qScopeGuard([&] { QDir::setCurrent(before); });
    f.runCommand(command);
    QCOMPARE(f.output(), runs ? f.folder() + QStringLiteral("\r\n") : command);
}

void TimerCommandsTest::bkWritesBackupFile_data()
{
    QTest::addColumn<QString>("backupName"); // relative names live in the program folder
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("written"); // below the program folder

    // Exactly this spelling of the name stands for backup/backup.bk in the program folder. In
    // another case, as in the "defalt" row, it is an ordinary file name.
    QTest::newRow("default") << "Defalt"
                             << "bk>>"
                             << "backup/backup.bk";
    QTest::newRow("blanks") << "Defalt"
                            << "  bk \r\n >>"
                            << "backup/backup.bk";
    // The text ends in bk>>, and that is enough: the backup is made and the print does not happen,
    // so slot 3 must keep its old text.
    QTest::newRow("inside another command") << "Defalt"
                                            << "print=3>abk>>"
                                            << "backup/backup.bk";
    QTest::newRow("default is case-sensitive") << "defalt"
                                               << "bk>>"
                                               << "defalt";
    // The @ is shorthand of this table, replaced by the program folder before the command runs.
    // None of the three levels below it is made by the test.
    QTest::newRow("missing folders") << "@/one/two/three.bk"
                                     << "bk>>"
                                     << "one/two/three.bk";
    QTest::newRow("relative name") << "mine.bk"
                                   << "bk>>"
                                   << "mine.bk";
}

void TimerCommandsTest::bkWritesBackupFile()
{
    QFETCH(QString, backupName);
    QFETCH(QString, command);
    QFETCH(QString, written);

    MainFormFixture f;
    // With the folder gone, a file from elsewhere cannot pass for the backup, and the command has
    // to make the folder itself.
    QDir(f.folder() + QStringLiteral("backup")).removeRecursively();
    f.form().Core.BackupFileName = QString(backupName).replace(u'@', f.folder());
    f.form().Core.MemorySlots[3] = QStringLiteral("slot");
    f.text().setText(QStringLiteral("一行目\n二行目"));
    // The flag is set by hand because setText() leaves the document unmodified, and the test wants
    // to see the backup clear it.
    f.text().setModified(true);
    f.runCommand(command);

    // The file gets CR LF between the lines although the text was set with a bare line feed, and
    // no break is added after the last line.
    QCOMPARE(readFileBytes(f.folder() + written), QByteArray("\x88\xea\x8d\x73\x96\xda\r\n"
                                                             "\x93\xf1\x8d\x73\x96\xda"));
    QCOMPARE(f.output(), QString());
    QVERIFY(!f.text().isModified());
    QCOMPARE(f.document(), QStringLiteral("一行目\r\n二行目"));
    QCOMPARE(f.form().Core.MemorySlots[3], QStringLiteral("slot"));
    QVERIFY(f.dialogs().requests().isEmpty());
}

void TimerCommandsTest::bkNotRun_data()
{
    QTest::addColumn<QString>("command");

    // An argument, capitals or a single > each keep the backup from running. The flag and the
    // absent file prove it; the text in the editor alone would not.
    QTest::newRow("name part") << "bk=1>>";
    QTest::newRow("upper case") << "BK>>";
    QTest::newRow("no end") << "bk>";
}

void TimerCommandsTest::bkNotRun()
{
    QFETCH(QString, command);

    MainFormFixture f;
    f.text().setText(QStringLiteral("text"));
    f.text().setModified(true);
    f.runCommand(command);
    QCOMPARE(f.output(), command);
    QVERIFY(f.text().isModified());
    QVERIFY(!QFile::exists(f.folder() + QStringLiteral("backup/backup.bk")));
}

void TimerCommandsTest::bkLeavesDocumentFile()
{
    MainFormFixture f;
    const QString document = f.folder() + QStringLiteral("doc.txt");
    writeFileBytes(document, "old");
    // The document has a file of its own here. bk must write only the backup: the file keeps its
    // old content and the document its name, so a later save still goes to the right place.
    f.form().Core.FileName = document;
    f.text().setText(QStringLiteral("new"));
    f.text().setModified(true);
    f.runCommand(QStringLiteral("bk>>"));
    QCOMPARE(readFileBytes(f.folder() + QStringLiteral("backup/backup.bk")), QByteArray("new"));
    QCOMPARE(readFileBytes(document), QByteArray("old"));
    QCOMPARE(f.form().Core.FileName, document);
}

// A lost backup must not look like a made one.
void TimerCommandsTest::bkFailureIsShown()
{
    MainFormFixture f;
    // An ordinary file stands where the backup path needs a folder, so the folders below it cannot
    // be made and the backup must fail.
    writeFileBytes(f.folder() + QStringLiteral("plain"), "not a folder");
    const QString target = f.folder() + QStringLiteral("plain/sub/b.bk");
    f.form().Core.BackupFileName = target;
    f.text().setText(QStringLiteral("text"));
    f.text().setModified(true);
    f.runCommand(QStringLiteral("bk>>"));
    QCOMPARE(f.dialogs().errors(), QStringList{target + QStringLiteral(" に書き込めません")});
    QCOMPARE(f.output(), QStringLiteral("bk>>"));
    // The document stays modified after a failure; a cleared flag would tell the user that the
    // text had been stored.
    QVERIFY(f.text().isModified());
    QCOMPARE(readFileBytes(f.folder() + QStringLiteral("plain")), QByteArray("not a folder"));
}

// The user asked for the backup, so the caret goes to what stopped it.
void TimerCommandsTest::bkUnencodableCharacter()
{
    MainFormFixture f;
    f.text().setText(QStringLiteral("ab\ncd\U0001F600e"));
    f.text().setModified(true);
    // The caret starts at the beginning, so finding it at the character proves that the command
    // moved it.
    f.text().setCaret(0);
    f.runCommand(QStringLiteral("bk>>"));
    QCOMPARE(f.dialogs().errors().size(), 1);
    QVERIFY(f.dialogs().errors().first().contains(QStringLiteral("\U0001F600")));
    // Positions count the break as two: a and b are 0 and 1, the break 2 and 3, c and d 4 and 5,
    // so the character that cannot be encoded is at 6.
    QCOMPARE(f.text().selStart(), 6);
    // No file at all may appear, not even one holding the text up to that character.
    QVERIFY(!QFile::exists(f.folder() + QStringLiteral("backup/backup.bk")));
    QVERIFY(f.text().isModified());
    QCOMPARE(f.output(), QStringLiteral("bk>>"));
}

QTEST_MAIN(TimerCommandsTest)
#include "tst_timercommands.moc"
