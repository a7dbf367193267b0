/*
 * Checks the two timers that write without being asked: autosave, which writes the document's own
 * file, and the interval backup, which writes a separate one. The tests mostly fire SaveTimer or
 * BackupTimer through tick() and then compare the files, the editor's modified flag and the
 * recorded dialogs. Autosave clears that flag, while a backup leaves it and the document's file
 * alone. Ticks that fall into an open question or error box are played through whileWaiting or
 * HookedDialogs. The last test switches the timers on by command and waits for them to write.
 */
#include "MainFormFixture.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <functional>

namespace {

// Dialogs that let a tick through while a question or an error box waits, as real ones do;
// whileAsking gets the text asked.
class HookedDialogs : public ScriptedDialogs
{
public:
    // Empty until a test sets it, and then the class behaves like ScriptedDialogs. The tests set
    // it after building the form, since their hooks use the form's timers.
    std::function<void(const QString&)> whileAsking;
    // The hook runs before the scripted answer is returned, so a tick in it falls between the
    // question and the user's reply.
    Answer confirm(const QString& message, Buttons buttons) override
    {
        if (whileAsking)
            whileAsking(message);
        return ScriptedDialogs::confirm(message, buttons);
    }
    // Recorded first, so errors() already holds this message when the hook runs. A tick in the
    // hook that reports another error comes back into this function.
    void error(const QString& text) override
    {
        ScriptedDialogs::error(text);
        if (whileAsking)
            whileAsking(text);
    }
};

// Compared word for word with the recorded questions, so a change of the program's wording has to
// be made here too.
const QString modifiedQuestion = QStringLiteral("テキストが変更されています。保存しますか?");
// Also used by a hook to tell this question from the one about unsaved changes.
const QString overwriteQuestion =
    QStringLiteral("既に同名のファイルが存在します。\n上書きしますか?");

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
    void tickDuringModifiedQuestion_data();
    void tickDuringModifiedQuestion();
    void tickDuringOverwriteQuestion_data();
    void tickDuringOverwriteQuestion();
    void unencodableTickLeavesCaret_data();
    void unencodableTickLeavesCaret();
    void switchedOnTimerWrites();
};

void BackupTest::autosaveRewritesNamedDocument()
{
    MainFormFixture f;
    const QString document = f.folder() + QStringLiteral("doc.txt");
    f.form().Core.FileName = document;
    f.text().setText(QStringLiteral("a\nb"));
    // Set by hand, so that the cleared flag after the tick is known to be the tick's doing.
    f.text().setModified(true);
    tick(f.form().SaveTimer);
    // The editor's single \n goes to the file as \r\n.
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
    // The whole listing is compared, so a file under an unexpected name is noticed as well.
    const QStringList before = folderEntries(f.folder());
    tick(f.form().SaveTimer);
    QCOMPARE(folderEntries(f.folder()), before);
    // A tick that took the placeholder for a real name would create a file called that.
    QVERIFY(!QFile::exists(f.folder() + KorvanCore::Untitled));
    // Nothing was saved, so the text must still count as unsaved.
    QVERIFY(f.text().isModified());
    QVERIFY(f.dialogs().requests().isEmpty());
}

void BackupTest::backupTickWrites_data()
{
    QTest::addColumn<QString>("backupName"); // "@" stands for the program folder
    QTest::addColumn<QString>("written");    // below the program folder
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    // The setting's default value is spelled Defalt and selects backup/backup.tbk in the program
    // folder.
    QTest::newRow("default creates folder") << "Defalt"
                                            << "backup/backup.tbk"
                                            << "x\ny" << QByteArray("x\r\ny");
    // An empty text is still backed up, as a file with no bytes.
    QTest::newRow("empty document") << "Defalt"
                                    << "backup/backup.tbk"
                                    << "" << QByteArray("");
    // Both missing folders, a and a/b, are created on the way. The two full-width characters take
    // two bytes each.
    QTest::newRow("missing folders") << "@a/b/c.tbk"
                                     << "a/b/c.tbk"
                                     << "全角" << QByteArray("\x91\x53\x8a\x70");
    // A relative name is taken from the program folder.
    QTest::newRow("relative name") << "sub/r.tbk"
                                   << "sub/r.tbk"
                                   << "r" << QByteArray("r");
    // Another case makes it an ordinary relative name, so a file called DEFALT is written.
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
    // Removed so that the rows with the default name show the tick creating it.
    QDir(f.folder() + QStringLiteral("backup")).removeRecursively();
    // The rows are made before the fixture exists and cannot know its folder, so @ is replaced
    // here: @a/b/c.tbk becomes the folder followed by a/b/c.tbk.
    f.form().Core.IntervalBackupFileName = QString(backupName).replace(u'@', f.folder());
    f.text().setText(text);
    f.text().setModified(true);
    tick(f.form().BackupTimer);
    // Checked apart from the bytes, because the empty document's row expects none and the file
    // must exist all the same.
    QVERIFY(QFile::exists(f.folder() + written));
    QCOMPARE(readFileBytes(f.folder() + written), bytes);
    QVERIFY(f.text().isModified()); // the document itself was not saved
    QCOMPARE(f.form().Core.FileName, KorvanCore::Untitled);
    QVERIFY(f.dialogs().requests().isEmpty());
}

void BackupTest::backupTickLeavesDocumentFile()
{
    MainFormFixture f;
    const QString document = f.folder() + QStringLiteral("doc.txt");
    // Different from the editor's text, so a backup written to the wrong file would show.
    writeFileBytes(document, "old");
    f.form().Core.FileName = document;
    f.text().setText(QStringLiteral("new"));
    f.text().setModified(true);
    tick(f.form().BackupTimer);
    QCOMPARE(readFileBytes(f.folder() + QStringLiteral("backup/backup.tbk")), QByteArray("new"));
    QCOMPARE(readFileBytes(document), QByteArray("old"));
    QVERIFY(f.text().isModified());

    // The text still counts as unsaved: new asks before it empties the editor, and the next
    // tick backs up the text the user kept.
    f.dialogs().answer(Dialogs::Answer::Cancel);
    f.form().NewButtonClick();
    QCOMPARE(f.dialogs().questions(), QStringList{modifiedQuestion});
    QCOMPARE(f.document(), QStringLiteral("new"));
    // Cancel keeps the name along with the text, so the document still belongs to its file.
    QCOMPARE(f.form().Core.FileName, document);
    tick(f.form().BackupTimer);
    QCOMPARE(readFileBytes(f.folder() + QStringLiteral("backup/backup.tbk")), QByteArray("new"));
    QCOMPARE(readFileBytes(document), QByteArray("old"));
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
    // While blocked is a plain file, no folder of that name can be made and nothing can be written
    // below it.
    const QString target = blocker + QStringLiteral("/file.txt");
    const QString failure = target + QStringLiteral(" に書き込めません");
    if (autosave)
        f.form().Core.FileName = target;
    else
        f.form().Core.IntervalBackupFileName = target;
    f.text().setText(QStringLiteral("text"));
    f.text().setModified(true);

    writeFileBytes(blocker, "");
    // Three failures in a row give a single message; otherwise a box would open at each interval.
    for (int i = 0; i < 3; ++i)
        tick(timer);
    QCOMPARE(f.dialogs().errors(), QStringList{failure});
    QVERIFY(f.text().isModified()); // nothing was saved

    QVERIFY(QFile::remove(blocker));
    // With a folder in place of the file the same target can be written, and the next tick
    // succeeds without any other change.
    QVERIFY(QDir().mkpath(blocker));
    tick(timer);
    QCOMPARE(readFileBytes(target), QByteArray("text"));
    QCOMPARE(f.text().isModified(), !autosave); // only autosave writes the document's file
    // A success is not announced, so the list still holds the one earlier message.
    QCOMPARE(f.dialogs().errors(), QStringList{failure});

    // After a success the next failure is news again.
    QVERIFY(QDir(blocker).removeRecursively());
    writeFileBytes(blocker, "");
    // The successful autosave cleared the flag. It is set again so that the last check can show
    // that the failing ticks left it alone.
    f.text().setModified(true);
    tick(timer);
    tick(timer);
    // Two more failing ticks add one message: the success in between reset the silence, and the
    // second tick was quiet again.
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
    HookedDialogs dialogs;
    // Built by hand instead of through the fixture, because the form has to be given the
    // HookedDialogs.
    TMainForm form(ProgramFolder{dir.path() + u'/'}, dialogs);
    // Limits the nesting if ticks did open more boxes. Each box would then start another tick, and
    // after three nested ticks it would stop with four messages, a failed comparison instead of
    // endless recursion.
    int depth = 0;
    dialogs.whileAsking = [&](const QString&) {
        if (depth++ < 3)
            tick(form.BackupTimer);
        --depth;
    };
    writeFileBytes(dir.path() + QStringLiteral("/blocked"), "");
    const QString target = dir.path() + QStringLiteral("/blocked/b.tbk");
    form.Core.IntervalBackupFileName = target;
    form.TextEdit->setText(QStringLiteral("text"));
    form.TextEdit->setModified(true);
    tick(form.BackupTimer);
    // The tick inside the box fails on the same target but adds no message, so the failure must be
    // remembered before the box opens, not after it closes.
    QCOMPARE(dialogs.errors(), QStringList{target + QStringLiteral(" に書き込めません")});
    QVERIFY(form.TextEdit->isModified());
}

void BackupTest::tickDuringModifiedQuestion_data()
{
    QTest::addColumn<bool>("autosave");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QByteArray>("documentFile");
    QTest::addColumn<QByteArray>("backupFile"); // null: no backup file at all
    QTest::addColumn<QString>("textAfter");

    // Answers are stored as int in the table and turned back into Dialogs::Answer by the test.
    const int cancel = int(Dialogs::Answer::Cancel);
    const int no = int(Dialogs::Answer::No);
    // Autosave has already written the new text when the user cancels, so file and editor agree.
    QTest::newRow("autosave, cancel")
        << true << cancel << QByteArray("new") << QByteArray() << "new";
    // No empties the editor, yet the file keeps the new text that the tick wrote before the
    // answer.
    QTest::newRow("autosave, no") << true << no << QByteArray("new") << QByteArray() << "";
    QTest::newRow("backup, cancel")
        << false << cancel << QByteArray("old") << QByteArray("new") << "new";
    // The document's file keeps its old text, and the discarded text survives in the backup.
    QTest::newRow("backup, no") << false << no << QByteArray("old") << QByteArray("new") << "";
}

// A tick while new asks about the changes writes before the user has answered.
void BackupTest::tickDuringModifiedQuestion()
{
    QFETCH(bool, autosave);
    QFETCH(int, answer);
    QFETCH(QByteArray, documentFile);
    QFETCH(QByteArray, backupFile);
    QFETCH(QString, textAfter);

    MainFormFixture f;
    const QString document = f.folder() + QStringLiteral("doc.txt");
    const QString backup = f.folder() + QStringLiteral("backup/backup.tbk");
    writeFileBytes(document, "old");
    // Must be absent at the start, or the rows that expect no backup file could not tell who made
    // it.
    QFile::remove(backup);
    f.form().Core.FileName = document;
    f.text().setText(QStringLiteral("new"));
    f.text().setModified(true);
    bool modifiedAfterTick = true;
    // Runs while the question is open. The flag is noted at once, since the answer may change it
    // afterwards.
    f.dialogs().whileWaiting([&] {
        tick(autosave ? f.form().SaveTimer : f.form().BackupTimer);
        modifiedAfterTick = f.text().isModified();
    });
    f.dialogs().answer(Dialogs::Answer(answer));
    f.form().NewButtonClick();

    QCOMPARE(f.dialogs().questions(), QStringList{modifiedQuestion});
    // Autosave clears the flag under the open question, but the answer still counts: the checks
    // below expect Cancel to keep the text and No to empty the editor.
    QCOMPARE(modifiedAfterTick, !autosave);
    QCOMPARE(readFileBytes(document), documentFile);
    if (backupFile.isNull())
        QVERIFY(!QFile::exists(backup));
    else
        QCOMPARE(readFileBytes(backup), backupFile);
    QCOMPARE(f.document(), textAfter);
    QVERIFY(f.dialogs().errors().isEmpty());
}

void BackupTest::tickDuringOverwriteQuestion_data()
{
    QTest::addColumn<bool>("exit");
    QTest::addColumn<bool>("autosave");
    QTest::newRow("new, autosave") << false << true;
    QTest::newRow("new, backup") << false << false;
    QTest::newRow("exit, autosave") << true << true;
    QTest::newRow("exit, backup") << true << false;
}

// An untitled document being saved onto an existing file: a tick while the overwrite question
// waits must not write to the file the user is about to decline.
void BackupTest::tickDuringOverwriteQuestion()
{
    QFETCH(bool, exit);
    QFETCH(bool, autosave);

    QTemporaryDir dir;
    HookedDialogs dialogs;
    TMainForm form(ProgramFolder{dir.path() + u'/'}, dialogs);
    QTimer* timer = autosave ? form.SaveTimer : form.BackupTimer;
    // The question about unsaved changes comes first and is let through without a tick; the timer
    // fires during the second question only.
    dialogs.whileAsking = [&](const QString& text) {
        if (text == overwriteQuestion)
            tick(timer);
    };
    const QString existing = dir.path() + QStringLiteral("/existing.txt");
    writeFileBytes(existing, "keep");
    form.TextEdit->setText(QStringLiteral("draft"));
    form.TextEdit->setModified(true);
    // The answers in the order they are used: Yes to saving the changes, the existing file as the
    // target, No to overwriting it.
    dialogs.answer(Dialogs::Answer::Yes);
    dialogs.answerFile(existing);
    dialogs.answer(Dialogs::Answer::No);
    if (exit)
        form.ExitClick();
    else
        form.NewButtonClick();

    QCOMPARE(dialogs.questions(), (QStringList{modifiedQuestion, overwriteQuestion}));
    QCOMPARE(readFileBytes(existing), QByteArray("keep"));
    // Declining also stops the new or exit that started the save, so the draft stays in the
    // editor.
    QCOMPARE(form.TextEdit->text(), QStringLiteral("draft"));
    // The chosen name must not become the document's name before the overwrite is agreed to; an
    // autosave tick would otherwise write to that file.
    QCOMPARE(form.Core.FileName, KorvanCore::Untitled);
    QVERIFY(dialogs.errors().isEmpty());
}

void BackupTest::unencodableTickLeavesCaret_data()
{
    QTest::addColumn<bool>("autosave");
    QTest::newRow("autosave") << true;
    QTest::newRow("interval backup") << false;
}

// A tick the user did not ask for must not pull the caret away from where they type.
void BackupTest::unencodableTickLeavesCaret()
{
    QFETCH(bool, autosave);

    MainFormFixture f;
    QTimer* timer = autosave ? f.form().SaveTimer : f.form().BackupTimer;
    const QString document = f.folder() + QStringLiteral("doc.txt");
    writeFileBytes(document, "old");
    f.form().Core.FileName = document;
    // The emoji has no CP932 code, so the text cannot be encoded. It stands at position 2, behind
    // ab.
    f.text().setText(QStringLiteral("ab\U0001F600cd"));
    f.text().setModified(true);
    // Position 1 differs from the emoji's position 2, so a caret moved to the offending character
    // would be noticed.
    f.text().setCaret(1);
    tick(timer);
    tick(timer);
    // Two ticks, one message: a text that cannot be encoded is reported once, like a file that
    // cannot be written.
    QCOMPARE(f.dialogs().errors().size(), 1);
    QVERIFY(f.dialogs().errors().first().contains(QStringLiteral("\U0001F600")));
    QCOMPARE(f.text().selStart(), 1);
    QVERIFY(f.text().isModified());
    // The file is not touched when encoding fails, so neither a shortened nor an empty version
    // replaces the old text.
    QCOMPARE(readFileBytes(document), QByteArray("old"));
    QVERIFY(!QFile::exists(f.folder() + QStringLiteral("backup/backup.tbk")));
}

// The commands' timers really drive the ticks.
void BackupTest::switchedOnTimerWrites()
{
    MainFormFixture f;
    const QString document = f.folder() + QStringLiteral("doc.txt");
    // Autosave skips an untitled document, so it needs a name before its timer can write anything.
    f.form().Core.FileName = document;
    f.text().setText(QStringLiteral("auto"));
    f.runCommand(QStringLiteral("save_timer=on>>"));
    f.runCommand(QStringLiteral("backup_timer=on>>"));
    // Waits for up to ten seconds and goes on as soon as the bytes match, since the timer fires
    // from the event loop at its own interval.
    QTRY_COMPARE_WITH_TIMEOUT(readFileBytes(document), QByteArray("auto"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(readFileBytes(f.folder() + QStringLiteral("backup/backup.tbk")),
                              QByteArray("auto"), 10000);
    f.runCommand(QStringLiteral("save_timer=off>>"));
    f.runCommand(QStringLiteral("backup_timer=off>>"));
    // The off commands must really stop the timers, not just make their ticks do nothing.
    QVERIFY(!f.form().SaveTimer->isActive());
    QVERIFY(!f.form().BackupTimer->isActive());
}

QTEST_MAIN(BackupTest)
#include "tst_backup.moc"
