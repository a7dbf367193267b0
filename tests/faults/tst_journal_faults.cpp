#include "FaultInjector.h"
#include "MainFormFixture.h"
#include "ManyChanges.h"
#include "TestFiles.h"
#include "Typing.h"
#include "document/CrashJournal.h"
#include "document/DocumentLoader.h"
#include "document/JournalRecovery.h"
#include "platform/Cp932.h"
#include "platform/RichEdit.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(Fault)

// The crash journal on a file system that fails under it: the user is told once, typing goes
// on, and once the disk is back the journal holds everything typed, also what was typed while
// it failed. And the file system watched: a restore in steps reads its base off the window.
class TestJournalFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void failingJournalIsReportedOnceAndCatchesUp_data();
    void failingJournalIsReportedOnceAndCatchesUp();
    void mainWindowShowsTheFailureOnce();
    void restoreInStepsReadsOffTheWindow_data();
    void restoreInStepsReadsOffTheWindow();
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

void TestJournalFaults::restoreInStepsReadsOffTheWindow_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("foreign");
    QTest::addColumn<bool>("copyKept"); // the journal's copy of its base; else the file is read
    QTest::addColumn<bool>("many");     // changes at many places; else one
    const QByteArray lines = Cp932::encode(numberedLines(60).join(u"\r\n"_qs)).bytes;
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 Gothic;}}\\f0\\b ";
    for (int i = 0; i < 60; ++i)
        rtf += "line " + QByteArray::number(i) + " of the formatted text\\par ";
    rtf += "}";
    QByteArray large = "first line";
    while (large.size() <= DocumentLoader::DefaultThreshold)
        large += "\r\n\x82\xa0\x82\xa2 a line of the large file";
    QTest::newRow("many changes, the journal's copy")
        << u"doc.txt"_qs << lines << false << true << true;
    QTest::newRow("many changes, the file") << u"doc.txt"_qs << lines << false << false << true;
    QTest::newRow("many changes, UTF-8")
        << u"doc.txt"_qs << numberedLines(60).join(u"\n"_qs).toUtf8() << true << true << true;
    QTest::newRow("many changes, RTF") << u"doc.rtf"_qs << rtf << false << true << true;
    QTest::newRow("a change in a large file") << u"doc.txt"_qs << large << false << true << false;
}

// A journal of a large document or of many changes is rebuilt on the loader's worker, so the
// window never waits on it: no read of the bytes it starts from is made on the window's thread.
void TestJournalFaults::restoreInStepsReadsOffTheWindow()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, foreign);
    QFETCH(bool, copyKept);
    QFETCH(bool, many);
    MainFormFixture f;
    const QString path = f.folder() + fileName;
    const QString recovery = f.folder() + u"recovery/"_qs;
    writeFileBytes(path, bytes);
    if (foreign)
        f.dialogs().answer(Dialogs::Answer::Yes);
    f.form().openDocument(path);
    QTRY_VERIFY_WITH_TIMEOUT(!f.form().Loader->isLoading(), 60000);
    if (many) {
        changeEveryLine(f.text());
    } else {
        f.text().setCaret(5);
        typeText(&f.text(), u"入力"_qs);
    }
    const QString text = f.document();
    CrashJournal::of(f.text())->waitUntilWritten();
    const QStringList copies = QDir(recovery).entryList({u"*.base"_qs}, QDir::Files);
    QCOMPARE(copies.size(), qsizetype(1));
    if (!copyKept)
        QVERIFY(QFile::remove(recovery + copies.first()));

    f.dialogs().clear();
    f.dialogs().answer(Dialogs::Answer::Yes);
    Fault watch{u"read"_qs};
    watch.watch = true;
    long onWindow = -1;
    bool inSteps = false;
    const long reads = injectFault(
        watch, copyKept ? u".base$"_qs : fileName + u'$',
        [&] {
            f.restart();
            inSteps = f.form().Loader->isLoading();
            QTRY_VERIFY_WITH_TIMEOUT(!f.form().Loader->isLoading(), 60000);
        },
        &onWindow);
    QVERIFY(inSteps);
    QVERIFY2(reads > 0, "the restore read nothing of its base");
    QVERIFY2(onWindow == 0, qPrintable(u"%1 of %2 reads of the base were made on the window's "
                                       "thread"_qs.arg(onWindow)
                                           .arg(reads)));
    QCOMPARE(f.dialogs().errors(), QStringList());
    QCOMPARE(f.document(), text);
    QVERIFY(f.text().isModified());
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
