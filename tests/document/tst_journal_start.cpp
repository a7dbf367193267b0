#include "MainFormFixture.h"
#include "Typing.h"
#include "document/CrashJournal.h"
#include "document/DocumentLoader.h"
#include "document/JournalFiles.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QToolButton>

// The crash journal as the user meets it: a run that ended without a confirmed quit is
// offered back at the next start, word for word; the answer restores or forgets it; saving,
// new, open and a confirmed quit leave no journal behind; and a second running instance never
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
    QTest::addColumn<bool>("named");
    QTest::addColumn<bool>("restore");
    QTest::addColumn<bool>("large"); // a file the loader puts in in steps, also when restored
    QTest::newRow("untitled, restored") << false << true << false;
    QTest::newRow("named, restored") << true << true << false;
    QTest::newRow("untitled, declined") << false << false << false;
    QTest::newRow("named, declined") << true << false << false;
    QTest::newRow("named large file, restored") << true << true << true;
}

void TestJournalStart::leftJournalIsOffered()
{
    QFETCH(bool, named);
    QFETCH(bool, restore);
    QFETCH(bool, large);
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
    f.dialogs().answer(restore ? Dialogs::Answer::Yes : Dialogs::Answer::No);
    f.restart();
    QCOMPARE(f.dialogs().requests().size(), qsizetype(1));
    const ScriptedDialogs::Request asked = f.dialogs().requests().first();
    QCOMPARE(asked.kind, u"confirm"_qs);
    QCOMPARE(asked.buttons, Dialogs::Buttons::YesNo);
    const QString when = asked.text.section(u"(最後の変更 "_qs, 1).section(u')', 0, 0);
    QCOMPARE(asked.text, u"保存されていない変更が残っています。\n"_qs + name + u" (最後の変更 "_qs +
                             when + u")\n復元しますか?"_qs);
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
        QVERIFY(journalIds(recovery(f)).isEmpty());
        f.dialogs().clear();
        f.restart();
        QVERIFY(f.dialogs().requests().isEmpty());
    }
}

void TestJournalStart::whatEndsTheJournal_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("ends");
    QTest::newRow("save") << u"save"_qs << true;
    QTest::newRow("save as") << u"save as"_qs << true;
    QTest::newRow("new") << u"new"_qs << true;
    QTest::newRow("open") << u"open"_qs << true;
    QTest::newRow("confirmed quit") << u"quit"_qs << true;
    QTest::newRow("exit, saving") << u"exit"_qs << true;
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

QTEST_MAIN(TestJournalStart)
#include "tst_journal_start.moc"
