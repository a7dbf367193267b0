#include "MainFormFixture.h"
#include "ManyChanges.h"
#include "Typing.h"
#include "document/CrashJournal.h"
#include "document/DocumentLoader.h"
#include "document/JournalFiles.h"
#include "platform/Cp932.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QStringEncoder>
#include <QTextDocument>
#include <QToolButton>

#include <unistd.h>

// The crash journal as the user meets it: a run that ended without a confirmed quit is
// offered back at the next start, word for word; the answer restores or forgets it; saving,
// new and exit not saving leave no journal behind; and a second running instance never
// touches the first one's.
class TestJournalStart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startWithoutJournalAsksNothing();
    void leftJournalIsOffered_data();
    void leftJournalIsOffered();
    void whatEndsTheJournal_data();
    void whatEndsTheJournal();
    void secondInstanceLeavesTheFirstOnesJournal();
    void restoreGivesBackTheTextTheUserHad_data();
    void restoreGivesBackTheTextTheUserHad();
    void unrestorableJournalIsKept_data();
    void unrestorableJournalIsKept();
    void killedSaveLeftoverIsTold();
    void saveKeepsAKilledSavesCopy_data();
    void saveKeepsAKilledSavesCopy();
    void manyChangesRestoreInSteps_data();
    void manyChangesRestoreInSteps();
    void restoreCutShortKeepsTheJournal_data();
    void restoreCutShortKeepsTheJournal();
};

namespace {

QString recovery(MainFormFixture& f)
{
    return f.folder() + u"recovery/"_qs;
}

void settle(MainFormFixture& f)
{
    if (CrashJournal* journal = CrashJournal::of(f.text()))
        journal->waitUntilWritten();
}

} // namespace

void TestJournalStart::startWithoutJournalAsksNothing()
{
    MainFormFixture f;
    f.restart();
    QVERIFY(f.dialogs().requests().isEmpty());
    QVERIFY(!QFileInfo::exists(recovery(f)));
    QCOMPARE(f.document(), QString());
}

void TestJournalStart::leftJournalIsOffered_data()
{
    using A = Dialogs::Answer;
    QTest::addColumn<bool>("named");
    QTest::addColumn<int>("answerNumber");
    QTest::addColumn<bool>("large"); // a file the loader puts in in steps, also when restored
    QTest::newRow("untitled, restored") << false << int(A::Yes) << false;
    QTest::newRow("named, restored") << true << int(A::Yes) << false;
    QTest::newRow("untitled, discarded") << false << int(A::No) << false;
    QTest::newRow("named, discarded") << true << int(A::No) << false;
    QTest::newRow("untitled, kept") << false << int(A::Cancel) << false;
    QTest::newRow("named, kept") << true << int(A::Cancel) << false;
    QTest::newRow("named large file, restored") << true << int(A::Yes) << true;
}

void TestJournalStart::leftJournalIsOffered()
{
    QFETCH(bool, named);
    QFETCH(int, answerNumber);
    QFETCH(bool, large);
    const auto answer = Dialogs::Answer(answerNumber);
    const bool restore = answer == Dialogs::Answer::Yes;
    MainFormFixture f;
    const QString path = f.folder() + u"doc.txt"_qs;
    QByteArray bytes = "first line\r\nsecond line";
    while (large && bytes.size() <= DocumentLoader::DefaultThreshold)
        bytes += "\r\n\x82\xa0\x82\xa2 a line of the large file";
    writeFileBytes(path, bytes);
    const auto waitForLoad = [&] {
        QTRY_VERIFY_WITH_TIMEOUT(!f.form().Loader->isLoading(), 60000);
    };
    if (named) {
        f.form().openDocument(path);
        QCOMPARE(f.form().Loader->isLoading(), large);
        waitForLoad();
    }
    f.text().setCaret(5);
    // The change shown is stamped between the typing and the end of the journal's write; the
    // stamp has whole seconds.
    QDateTime typingFrom = QDateTime::currentDateTime();
    typingFrom.setTime(QTime(typingFrom.time().hour(), typingFrom.time().minute(),
                             typingFrom.time().second()));
    typeText(&f.text(), u"入力"_qs);
    QTest::keyClick(&f.text(), Qt::Key_Return);
    const QString text = f.document();
    const qsizetype caret = f.text().selStart();
    const QString name = named ? path : u"Undef"_qs;
    settle(f);
    const QDateTime written = QDateTime::currentDateTime();

    // The run ends without the quit question (a crash); the next one starts.
    f.dialogs().clear();
    f.dialogs().answer(answer);
    f.restart();
    QCOMPARE(f.dialogs().requests().size(), qsizetype(1));
    const ScriptedDialogs::Request asked = f.dialogs().requests().first();
    QCOMPARE(asked.kind, u"confirm"_qs);
    QCOMPARE(asked.buttons, Dialogs::Buttons::YesNoCancel);
    const QString when = asked.text.section(u"(最後の変更 "_qs, 1).section(u')', 0, 0);
    QCOMPARE(asked.text, u"保存されていない変更が残っています。\n"_qs + name + u" (最後の変更 "_qs +
                             when +
                             u")\n復元しますか?\n\n"
                             "いいえ: 変更を破棄します。破棄した変更は元に戻せません。\n"
                             "キャンセル: 変更を残しておき、次の起動時にもう一度確認します。"_qs);
    const QDateTime shown = QDateTime::fromString(when, u"yyyy/MM/dd HH:mm:ss"_qs);
    QVERIFY2(shown.isValid() && typingFrom <= shown && shown <= written, qPrintable(when));

    if (restore) {
        QCOMPARE(f.form().Loader->isLoading(), large);
        waitForLoad();
        QCOMPARE(f.document(), text);
        QCOMPARE(f.form().Core.FileName, name);
        QCOMPARE(f.form().windowTitle(), u"Korvan - "_qs + QFileInfo(name).fileName());
        QVERIFY(f.text().isModified());
        QCOMPARE(f.text().selStart(), caret);
        // A file named on the command line does not replace the restored text.
        f.dialogs().clear();
        f.form().openAtStart(path);
        QCOMPARE(f.dialogs().requests().size(), qsizetype(1));
        QCOMPARE(f.dialogs().requests().first().kind, u"message"_qs);
        QVERIFY(f.dialogs().requests().first().text.contains(path));
        QCOMPARE(f.document(), text);
        // The restored journal goes on: typing more and ending again offers all of it.
        typeText(&f.text(), u"続き"_qs);
        const QString more = f.document();
        settle(f);
        f.dialogs().clear();
        f.dialogs().answer(Dialogs::Answer::Yes);
        f.restart();
        waitForLoad();
        QCOMPARE(f.document(), more);
        QVERIFY(f.text().isModified());
    } else {
        QCOMPARE(f.document(), QString());
        QCOMPARE(f.form().Core.FileName, u"Undef"_qs);
        QVERIFY(!f.text().isModified());
        const bool kept = answer == Dialogs::Answer::Cancel;
        QCOMPARE(journalIds(recovery(f)).size(), qsizetype(kept ? 1 : 0));
        // A kept journal is asked about again, and still gives the text back.
        f.dialogs().clear();
        if (kept)
            f.dialogs().answer(Dialogs::Answer::Yes);
        f.restart();
        QCOMPARE(f.dialogs().questions().size(), qsizetype(kept ? 1 : 0));
        QCOMPARE(f.document(), kept ? text : QString());
    }
}

void TestJournalStart::whatEndsTheJournal_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("ends");
    QTest::newRow("save") << u"save"_qs << true;
    QTest::newRow("save as") << u"save as"_qs << true;
    QTest::newRow("new") << u"new"_qs << true;
    QTest::newRow("open") << u"open"_qs << false;
    QTest::newRow("confirmed quit") << u"quit"_qs << false;
    QTest::newRow("exit, saving") << u"exit"_qs << true;
    QTest::newRow("exit, not saving") << u"exit, not saving"_qs << true;
    QTest::newRow("quit declined") << u"quit declined"_qs << false;
    QTest::newRow("interval backup") << u"backup tick"_qs << false;
}

void TestJournalStart::whatEndsTheJournal()
{
    QFETCH(QString, action);
    QFETCH(bool, ends);
    MainFormFixture f;
    const QString path = f.folder() + u"doc.txt"_qs;
    writeFileBytes(path, "file");
    f.form().openDocument(path);
    QTest::keyClicks(&f.text(), u"unsaved"_qs);
    settle(f);
    QCOMPARE(journalIds(recovery(f)).size(), qsizetype(1));

    TMainForm& form = f.form();
    ScriptedDialogs& d = f.dialogs();
    if (action == u"save") {
        form.SaveButton->click();
    } else if (action == u"save as") {
        d.answerFile(f.folder() + u"other.txt"_qs);
        form.SaveAs->trigger();
    } else if (action == u"new") {
        d.answer(Dialogs::Answer::No); // do not save the changes
        form.NewButton->click();
    } else if (action == u"open") {
        d.answerFile(path);
        form.LoadButton->click();
    } else if (action == u"quit") {
        d.answer(Dialogs::Answer::Yes);
        QVERIFY(form.close());
    } else if (action == u"exit") {
        d.answer(Dialogs::Answer::Yes); // save the changes
        d.answer(Dialogs::Answer::Yes); // and quit
        form.Exit->trigger();
    } else if (action == u"exit, not saving") {
        d.answer(Dialogs::Answer::No); // let the changes go
        d.answer(Dialogs::Answer::Yes); // and quit
        form.Exit->trigger();
    } else if (action == u"quit declined") {
        d.answer(Dialogs::Answer::No);
        QVERIFY(!form.close());
    } else if (action == u"backup tick") {
        tick(form.BackupTimer);
    }
    settle(f);
    QCOMPARE(d.errors(), QStringList());
    QCOMPARE(journalIds(recovery(f)).size(), qsizetype(ends ? 0 : 1));
    if (ends)
        QVERIFY(!QFileInfo::exists(recovery(f)));
    d.clear();
    if (!ends)
        d.answer(Dialogs::Answer::No); // the journal left is offered at the next start
    f.restart();
    QCOMPARE(d.questions().size(), qsizetype(ends ? 0 : 1));
}

void TestJournalStart::secondInstanceLeavesTheFirstOnesJournal()
{
    MainFormFixture f;
    QTest::keyClicks(&f.text(), u"first instance"_qs);
    settle(f);
    ScriptedDialogs dialogs;
    {
        TMainForm second(ProgramFolder{f.folder()}, dialogs);
        QVERIFY(dialogs.requests().isEmpty());
        QTest::keyClicks(second.TextEdit, u"second instance"_qs);
        if (CrashJournal* journal = CrashJournal::of(*second.TextEdit))
            journal->waitUntilWritten();
        QCOMPARE(journalIds(recovery(f)).size(), qsizetype(2));
    }
    // The second one ended without a confirmed quit; the first still runs. A third start is
    // offered the second's text only.
    dialogs.answer(Dialogs::Answer::Yes);
    TMainForm third(ProgramFolder{f.folder()}, dialogs);
    QCOMPARE(dialogs.questions().size(), qsizetype(1));
    QCOMPARE(third.TextEdit->text(), u"second instance"_qs);
    QCOMPARE(f.document(), u"first instance"_qs);
}

void TestJournalStart::restoreGivesBackTheTextTheUserHad_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("foreign"); // read in its own encoding, answering はい
    QTest::addColumn<QString>("change"); // what another program does to the file

    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    const QString text = u"一行目です。続きの文\n二行目"_qs;
    // 。 is \x81\x42 in CP932, \xA1\xA3 in EUC-JP, !# in ISO-2022-JP's JIS set.
    const QByteArray cp932 = "\x88\xea\x8d\x73\x96\xda\x81\x42tail\r\nline two\r\nline three";
    QTest::newRow("UTF-8") << text.toUtf8() << true << u"none"_qs;
    QTest::newRow("UTF-16") << QByteArray(utf16.encode(text)) << true << u"none"_qs;
    QTest::newRow("EUC-JP") << QByteArray("\xC6\xFC\xCB\xDC\xB8\xEC\xA1\xA3tail\r\n\xC6\xFC")
                            << true << u"none"_qs;
    QTest::newRow("ISO-2022-JP") << QByteArray("\x1B$B$3$s$K$A$O!#\x1B(Btail\r\nline two")
                                 << true << u"none"_qs;
    QTest::newRow("UTF-8, line appended since") << text.toUtf8() << true << u"append"_qs;
    QTest::newRow("line appended since") << cp932 << false << u"append"_qs;
    QTest::newRow("file removed since") << cp932 << false << u"remove"_qs;
    QTest::newRow("file torn since") << cp932 << false << u"tear"_qs;
    QTest::newRow("file rewritten while its pieces went in") << cp932 << false << u"during load"_qs;
}

// Whatever became of the file, the restore gives back the text the user had, decoded as it
// was loaded, and writes nothing until the user saves.
void TestJournalStart::restoreGivesBackTheTextTheUserHad()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, foreign);
    QFETCH(QString, change);
    MainFormFixture f;
    TMainForm& form = f.form();
    const QString path = f.folder() + u"doc.txt"_qs;
    writeFileBytes(path, bytes);
    const QByteArray othersText = "someone else's text\r\n";
    if (change == u"during load") {
        form.Loader->setThreshold(1);
        form.Loader->setPieceBytes(8);
        // The worker has read every byte before the first piece goes in.
        QObject::connect(form.Loader, &DocumentLoader::progressed, form.Loader,
                         [&](int percent) {
                             if (percent > 0 && readFileBytes(path) == bytes)
                                 writeFileBytes(path, othersText);
                         });
    }
    if (foreign)
        f.dialogs().answer(Dialogs::Answer::Yes);
    form.openDocument(path);
    QTRY_VERIFY_WITH_TIMEOUT(!form.Loader->isLoading(), 60000);
    QCOMPARE(f.dialogs().errors(), QStringList());
    QCOMPARE(f.dialogs().questions().size(), qsizetype(foreign ? 1 : 0));
    if (change == u"during load")
        QCOMPARE(readFileBytes(path), othersText);
    // Read from another encoding, the title says so: a save writes CP932.
    const QString title = form.windowTitle();
    QCOMPARE(title.endsWith(u" から変換）"_qs), foreign);
    const qsizetype stop = f.document().indexOf(u'。');
    QVERIFY(stop > 0);
    f.text().setCaret(stop + 1);
    typeText(&f.text(), u"追加"_qs);
    const QString text = f.document();
    const qsizetype caret = f.text().selStart();
    settle(f);

    if (change == u"append")
        writeFileBytes(path, readFileBytes(path) + "\r\na line another program added");
    else if (change == u"remove")
        QVERIFY(QFile::remove(path));
    else if (change == u"tear") // a write killed halfway: new text, then the old one's rest
        writeFileBytes(path, "new text\r\n" + bytes.mid(bytes.size() / 2));
    const QByteArray onDisk = QFileInfo::exists(path) ? readFileBytes(path) : QByteArray();

    f.dialogs().clear();
    f.dialogs().answer(Dialogs::Answer::Yes);
    f.restart();
    QTRY_VERIFY_WITH_TIMEOUT(!f.form().Loader->isLoading(), 60000);
    QCOMPARE(f.dialogs().errors(), QStringList());
    QCOMPARE(f.document(), text);
    QCOMPARE(f.text().selStart(), caret);
    QVERIFY(f.text().isModified());
    QCOMPARE(f.form().Core.FileName, path);
    QCOMPARE(f.form().windowTitle(), title);
    QCOMPARE(QFileInfo::exists(path) ? readFileBytes(path) : QByteArray(), onDisk);
    QCOMPARE(journalIds(recovery(f)).size(), qsizetype(1)); // it goes on
}

// When nothing holds the text a journal starts from any more, the restore says so and the
// journal stays, to be asked about again.
void TestJournalStart::unrestorableJournalIsKept_data()
{
    QTest::addColumn<bool>("many"); // changes enough to be restored in steps
    QTest::newRow("a change") << false;
    QTest::newRow("many changes") << true;
}

void TestJournalStart::unrestorableJournalIsKept()
{
    QFETCH(bool, many);
    MainFormFixture f;
    const QString path = f.folder() + u"doc.txt"_qs;
    writeFileBytes(path, many ? Cp932::encode(numberedLines(60).join(u"\r\n"_qs)).bytes
                              : QByteArray("first line\r\nsecond line"));
    f.form().openDocument(path);
    QTest::keyClicks(&f.text(), u"typed "_qs);
    if (many)
        changeEveryLine(f.text());
    settle(f);
    writeFileBytes(path, "changed");
    for (const QString& name : QDir(recovery(f)).entryList({u"*.base"_qs}, QDir::Files))
        QVERIFY(QFile::remove(recovery(f) + name));

    f.dialogs().clear();
    f.dialogs().answer(Dialogs::Answer::Yes);
    f.restart();
    QCOMPARE(f.form().Loader->isLoading(), many);
    QTRY_VERIFY_WITH_TIMEOUT(!f.form().Loader->isLoading(), 60000);
    QCOMPARE(f.dialogs().errors(),
             QStringList(path +
                         u" が変更されているため、保存されていない変更を復元できません\n"
                         "保存されていない変更は消さずに残してあります。次の起動時にもう一度確認します。"_qs));
    QCOMPARE(f.document(), QString());
    QCOMPARE(f.form().Core.FileName, u"Undef"_qs);
    QCOMPARE(journalIds(recovery(f)).size(), qsizetype(1));
    f.dialogs().clear();
    f.dialogs().answer(Dialogs::Answer::No);
    f.restart();
    QCOMPARE(f.dialogs().questions().size(), qsizetype(1));
    QVERIFY(journalIds(recovery(f)).isEmpty());
}

// A save killed halfway leaves the old text beside the file: opening the file, or a journal
// that names it, says where.
void TestJournalStart::killedSaveLeftoverIsTold()
{
    MainFormFixture f;
    const QString path = f.folder() + u"doc.txt"_qs;
    writeFileBytes(path, "new text\r\nold line");
    writeFileBytes(path + u".korvan-copy"_qs, "old text\r\nold line");
    const QString notice = path + u" の前回の保存は途中で終わっています。保存前の内容は "_qs + path +
                           u".korvan-copy に残っています (次に保存すると別の名前で残します)。"_qs;
    f.form().openDocument(path);
    QCOMPARE(f.dialogs().texts(u"message"_qs), QStringList(notice));
    QTest::keyClicks(&f.text(), u"typed "_qs);
    settle(f);

    f.dialogs().clear();
    f.dialogs().answer(Dialogs::Answer::Cancel);
    f.restart();
    QCOMPARE(f.dialogs().questions().size(), qsizetype(1));
    QVERIFY(f.dialogs().questions().first().endsWith(u"\n\n"_qs + notice));
}

void TestJournalStart::saveKeepsAKilledSavesCopy_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("hardLinked"); // written in place, behind a safety copy of its own
    QTest::newRow("save") << u"save"_qs << false;
    QTest::newRow("save, hard-linked file") << u"save"_qs << true;
    QTest::newRow("autosave tick") << u"tick"_qs << false;
}

// The safety copy a killed save left is the only whole text from before it: a later save of
// the file keeps it under a name of its own, says where, and leaves no safety copy behind.
void TestJournalStart::saveKeepsAKilledSavesCopy()
{
    QFETCH(QString, how);
    QFETCH(bool, hardLinked);
    MainFormFixture f;
    const QString path = f.folder() + u"doc.txt"_qs;
    writeFileBytes(path, "new text\r\nold line");
    if (hardLinked)
        QVERIFY(::link(QFile::encodeName(path).constData(),
                       QFile::encodeName(f.folder() + u"other"_qs).constData()) == 0);
    writeFileBytes(path + u".korvan-copy"_qs, "old text\r\nold line");
    f.form().openDocument(path);
    QTest::keyClicks(&f.text(), u"typed "_qs);
    f.dialogs().clear();
    if (how == u"save")
        f.form().SaveButton->click();
    else
        tick(f.form().SaveTimer);
    QCOMPARE(f.dialogs().errors(), QStringList());
    QCOMPARE(readFileBytes(path), QByteArray("typed new text\r\nold line"));
    QVERIFY(!QFileInfo::exists(path + u".korvan-copy"_qs));
    const QStringList kept = QDir(f.folder()).entryList({u"doc.txt.korvan-old.*"_qs}, QDir::Files);
    QCOMPARE(kept.size(), qsizetype(1));
    QCOMPARE(readFileBytes(f.folder() + kept.first()), QByteArray("old text\r\nold line"));
    QCOMPARE(f.dialogs().texts(u"message"_qs),
             QStringList(path + u" の前回の保存は途中で終わっていました。保存前の内容は "_qs +
                         f.folder() + kept.first() + u" に残してあります。"_qs));
    // Told once; the next save finds nothing left.
    f.dialogs().clear();
    QTest::keyClicks(&f.text(), u"more "_qs);
    f.form().SaveButton->click();
    QCOMPARE(f.dialogs().requests().size(), qsizetype(0));
    QCOMPARE(QDir(f.folder()).entryList({u"doc.txt.korvan-*"_qs}, QDir::Files), kept);
}

void TestJournalStart::manyChangesRestoreInSteps_data()
{
    QTest::addColumn<QString>("fileName"); // empty: untitled, its text typed
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("foreign");
    const QString text = numberedLines(60).join(u"\r\n"_qs);
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 Gothic;}}\\f0\\b ";
    for (int i = 0; i < 60; ++i)
        rtf += "line " + QByteArray::number(i) + " of the formatted text\\par ";
    rtf += "}";
    QTest::newRow("CP932 file") << u"doc.txt"_qs << Cp932::encode(text).bytes << false;
    QTest::newRow("UTF-8 file") << u"doc.txt"_qs << text.toUtf8() << true;
    QTest::newRow("RTF file") << u"doc.rtf"_qs << rtf << false;
    QTest::newRow("untitled") << QString() << QByteArray() << false;
}

// A journal of many separate changes is rebuilt off the window and goes in in steps, giving
// exactly the text the changes gave one by one in the editor, with its caret, modified, named
// and titled as before (a document read from another encoding says so), and nothing to undo.
void TestJournalStart::manyChangesRestoreInSteps()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, foreign);
    MainFormFixture f;
    const QString path = f.folder() + fileName;
    if (fileName.isEmpty()) {
        for (const QString& line : numberedLines(60)) {
            typeText(&f.text(), line);
            QTest::keyClick(&f.text(), Qt::Key_Return);
        }
        settle(f);
    } else {
        writeFileBytes(path, bytes);
        if (foreign)
            f.dialogs().answer(Dialogs::Answer::Yes);
        f.form().openDocument(path);
        QCOMPARE(f.form().Loader->isLoading(), false);
    }
    changeEveryLine(f.text());
    const QString text = f.document();
    const qsizetype caret = f.text().selStart();
    const QString title = f.form().windowTitle();
    QCOMPARE(title.contains(u" から変換）"_qs), foreign);
    settle(f);

    f.dialogs().clear();
    f.dialogs().answer(Dialogs::Answer::Yes);
    f.restart();
    QVERIFY(f.form().Loader->isLoading());
    QTRY_VERIFY_WITH_TIMEOUT(!f.form().Loader->isLoading(), 60000);
    QCOMPARE(f.dialogs().errors(), QStringList());
    QCOMPARE(f.document(), text);
    QCOMPARE(f.text().selStart(), caret);
    QVERIFY(f.text().isModified());
    QVERIFY(!f.text().document()->isUndoAvailable());
    QCOMPARE(f.form().Core.FileName, fileName.isEmpty() ? u"Undef"_qs : path);
    QCOMPARE(f.form().windowTitle(), title);
    if (fileName.endsWith(u".rtf"_qs)) // its formats came back with it
        QCOMPARE(QTextCursor(f.text().document()->findBlockByNumber(0)).charFormat().fontWeight(),
                 int(QFont::Bold));
    // The journal goes on from the restored text.
    typeText(&f.text(), u"後"_qs);
    const QString more = f.document();
    settle(f);
    f.dialogs().clear();
    f.dialogs().answer(Dialogs::Answer::Yes);
    f.restart();
    QTRY_VERIFY_WITH_TIMEOUT(!f.form().Loader->isLoading(), 60000);
    QCOMPARE(f.document(), more);
    QCOMPARE(f.form().windowTitle(), title);
}

void TestJournalStart::restoreCutShortKeepsTheJournal_data()
{
    QTest::addColumn<bool>("closed"); // by the user, confirming the quit; else the run ends
    QTest::newRow("window closed") << true;
    QTest::newRow("program ends") << false;
}

// A restore in steps cut short by the end of the window or the run leaves the journal whole,
// to be asked about and restored at the next start.
void TestJournalStart::restoreCutShortKeepsTheJournal()
{
    QFETCH(bool, closed);
    MainFormFixture f;
    const QString path = f.folder() + u"doc.txt"_qs;
    writeFileBytes(path, Cp932::encode(numberedLines(60).join(u"\r\n"_qs)).bytes);
    f.form().openDocument(path);
    changeEveryLine(f.text());
    const QString text = f.document();
    settle(f);

    f.dialogs().clear();
    f.dialogs().answer(Dialogs::Answer::Yes);
    f.restart();
    QVERIFY(f.form().Loader->isLoading());
    if (closed) {
        f.dialogs().answer(Dialogs::Answer::Yes); // 終了します。
        QVERIFY(f.form().close());
    }
    f.dialogs().clear();
    f.dialogs().answer(Dialogs::Answer::Yes);
    f.restart();
    QCOMPARE(f.dialogs().questions().size(), qsizetype(1));
    QTRY_VERIFY_WITH_TIMEOUT(!f.form().Loader->isLoading(), 60000);
    QCOMPARE(f.dialogs().errors(), QStringList());
    QCOMPARE(f.document(), text);
    QCOMPARE(journalIds(recovery(f)).size(), qsizetype(1));
}

QTEST_MAIN(TestJournalStart)
#include "tst_journal_start.moc"
