#include "FaultInjector.h"
#include "Typing.h"
#include "MainFormFixture.h"
#include "TestFiles.h"
#include "document/CrashJournal.h"
#include "document/JournalRecovery.h"
#include "platform/RichEdit.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(Fault)

// The crash journal on a file system that fails under it: the user is told once, typing goes
// on, and once the disk is back the journal holds everything typed, also what was typed while
// it failed.
class TestJournalFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void failingJournalIsReportedOnceAndCatchesUp_data();
    void failingJournalIsReportedOnceAndCatchesUp();
    void mainWindowShowsTheFailureOnce();
};

void TestJournalFaults::failingJournalIsReportedOnceAndCatchesUp_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<bool>("activeBefore"); // the journal exists when the disk starts failing
    QTest::newRow("full disk on append") << Fault{u"write"_qs, u"ENOSPC"_qs} << true;
    QTest::newRow("full disk after a short append")
        << Fault{u"write"_qs, u"ENOSPC"_qs, u"1+"_qs, true} << true;
    QTest::newRow("I/O error on sync") << Fault{u"fsync"_qs, u"EIO"_qs} << true;
    QTest::newRow("one failed sync, then fine") << Fault{u"fsync"_qs, u"EIO"_qs, u"1"_qs} << true;
    QTest::newRow("read-only folder at the first change")
        << Fault{u"create"_qs, u"EACCES"_qs} << false;
    QTest::newRow("full disk at the first change") << Fault{u"write"_qs, u"ENOSPC"_qs} << false;
    QTest::newRow("read-only file system while compacting")
        << Fault{u"create"_qs, u"EROFS"_qs} << true;
}

void TestJournalFaults::failingJournalIsReportedOnceAndCatchesUp()
{
    QFETCH(Fault, fault);
    QFETCH(bool, activeBefore);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString recovery = dir.path() + u"/recovery/"_qs;
    QStringList reported;
    {
        RichEdit edit;
        auto* journal = new CrashJournal(edit, recovery, [] { return u"Undef"_qs; }, &edit);
        connect(journal, &CrashJournal::failed, &edit,
                [&](const QString& message) { reported += message; });
        if (activeBefore) {
            QTest::keyClicks(&edit, "before ");
            journal->waitUntilWritten();
        }
        const bool compacting = fault.calls == u"create";
        const long hits = injectFault(fault, recovery, [&] {
            for (int i = 0; i < 30; ++i) {
                // A change large enough to make the journal compact itself, in short lines: typing
                // on into one line of that length would lay it out again at every key.
                if (compacting && i == 5)
                    edit.insertPlainText(u"xxxxxxxxx\n"_qs.repeated(60000));
                QTest::keyClicks(&edit, "typed while failing ");
                journal->waitUntilWritten();
                QCoreApplication::processEvents();
            }
        });
        QVERIFY2(hits > 0, "no fault was injected");
        QCoreApplication::processEvents();
        QCOMPARE(reported.size(), qsizetype(1));
        QVERIFY2(reported[0].endsWith(u" に書き込めません"_qs), qPrintable(reported[0]));

        QTest::keyClicks(&edit, "after");
        journal->waitUntilWritten();
        QCoreApplication::processEvents();
        QCOMPARE(reported.size(), qsizetype(1));
        const QString text = edit.text();
        delete journal;

        std::vector<LeftJournal> left = takeLeftJournals(recovery);
        QCOMPARE(left.size(), size_t(1));
        RichEdit restored;
        restoreJournal(restored, left[0].contents, left[0].lock->basePath());
        QCOMPARE(restored.text().size(), text.size());
        QCOMPARE(restored.text(), text);
    }
    // Nothing but the journal and its lock: no temporary left behind.
    QCOMPARE(folderEntries(recovery).size(), qsizetype(2));
}

// As the user sees it: one error box while typing goes on, and the restore at the next start
// brings back all of it.
void TestJournalFaults::mainWindowShowsTheFailureOnce()
{
    MainFormFixture f;
    const QString recovery = f.folder() + u"recovery/"_qs;
    const long hits = injectFault({u"create"_qs, u"EACCES"_qs}, recovery, [&] {
        for (int i = 0; i < 20; ++i) {
            typeText(&f.text(), u"入力 "_qs);
            QCoreApplication::processEvents();
        }
    });
    QVERIFY2(hits > 0, "no fault was injected");
    QCOMPARE(f.dialogs().errors(), QStringList{recovery + u" に書き込めません"_qs});
    QTest::keyClicks(&f.text(), u"end"_qs);
    CrashJournal::of(f.text())->waitUntilWritten();
    const QString text = f.document();
    f.dialogs().clear();
    f.dialogs().answer(Dialogs::Answer::Yes);
    f.restart();
    QCOMPARE(f.document(), text);
}

int main(int argc, char** argv)
{
    runUnderFaultShim(argv);
    QApplication app(argc, argv);
    TestJournalFaults test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_journal_faults.moc"
