#include "KillWriter.h"
#include "TestFiles.h"
#include "app/TMainForm.h"
#include "platform/RichEdit.h"
#include "platform/ScriptedDialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The settings writer killed at any moment leaves the old settings file or the new one,
// whole, and nothing beside it but, rarely, a whole copy under a temporary name. KORVAN_KILL_RUNS
// sets how many kills per case.
class TestSettingsKill : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedWriterLeavesOneWholeVersion_data();
    void killedWriterLeavesOneWholeVersion();
};

namespace {

// Says yes to every quit question, so the settings are written at each close.
class YesDialogs : public ScriptedDialogs
{
public:
    Answer confirm(const QString& message, Buttons buttons) override
    {
        ScriptedDialogs::confirm(message, buttons);
        return Answer::Yes;
    }
};

// Writes the settings with the command editor's word wrap on or off; the bytes written.
QByteArray writeVersion(TMainForm& form, const QString& path, bool wrap)
{
    form.CommandEdit->setWordWrap(wrap);
    form.FormClose();
    return readFileBytes(path);
}

} // namespace

void TestSettingsKill::killedWriterLeavesOneWholeVersion_data()
{
    QTest::addColumn<int>("handWrittenLines");
    QTest::addColumn<int>("kills");
    QTest::newRow("as created") << 0 << 30;
    // Lines a user added by hand stay, so the file can be much larger than its keys.
    QTest::newRow("1 MB of hand-written lines") << 20000 << 15;
}

void TestSettingsKill::killedWriterLeavesOneWholeVersion()
{
    QFETCH(int, handWrittenLines);
    QFETCH(int, kills);
    kills = killRuns(kills);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    YesDialogs dialogs;
    TMainForm form(ProgramFolder{dir.path() + u'/'}, dialogs);
    const QString path = dir.filePath(u"korvan.ini"_qs);
    if (handWrittenLines > 0) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::Append));
        f.write("\r\n[Notes]\r\n");
        for (int i = 0; i < handWrittenLines; ++i)
            f.write(QByteArray("; note ") + QByteArray::number(i) + QByteArray(40, '-') + "\r\n");
    }

    // Both versions as the writer leaves them, and one timed write for when to kill.
    writeVersion(form, path, false);
    const QByteArray on = writeVersion(form, path, true);
    QElapsedTimer timer;
    timer.start();
    const QByteArray off = writeVersion(form, path, false);
    const qint64 writeUs = qMax<qint64>(timer.nsecsElapsed() / 1000, 1000);
    QVERIFY(dialogs.errors().isEmpty());
    QVERIFY(on.contains("CommandEditWrap=1\r\n"));
    QVERIFY(off.contains("CommandEditWrap=0\r\n"));
    QCOMPARE(on.size(), off.size());
    QVERIFY(on.size() > handWrittenLines * 50);
    const QStringList files = folderEntries(dir.path());

    int sawOff = 0;
    int sawOn = 0;
    int copiesLeft = 0;
    int afterWrite = 0;
    int duringWrite = 0;
    const auto wrapOn = [](int i) { return i % 2 == 0; };
    for (int run = 0; run < kills; ++run) {
        // In the first, second or third write: so also after one has completed.
        const Kill k = killWriterAtRandom([&](int i) { writeVersion(form, path, wrapOn(i)); },
                                          (run + 1) % 3, writeUs * 3 / 2);
        QVERIFY2(k.killed, "the writer did not run until the kill");
        afterWrite += k.completed > 0;
        duringWrite += k.duringWrite();

        const QByteArray now = readFileBytes(path);
        if (now == off)
            ++sawOff;
        else if (now == on)
            ++sawOn;
        else
            QFAIL(qPrintable(u"torn settings after kill %1: %2 bytes"_qs.arg(run).arg(now.size())));
        // Between two writes the file is the one written last.
        if (!k.duringWrite() && k.completed > 0)
            QCOMPARE(now, wrapOn(k.completed - 1) ? on : off);
        // A copy left under a temporary name must hold a whole version.
        const LeftCopies copies = removeLeftCopies(path, {on, off});
        QVERIFY2(copies.torn.isEmpty(), qPrintable(u"torn copy "_qs + copies.torn.join(u", ")));
        copiesLeft += copies.whole;
        QCOMPARE(folderEntries(dir.path()), files);
    }
    qInfo("%d kills, %d during a write, %d after a completed one; torn: 0, left: %d with wrap "
          "off, %d with wrap on, whole copies left beside it: %d",
          kills, duringWrite, afterWrite, sawOff, sawOn, copiesLeft);
    // A writer that never got going, or never got done, would pass everything above.
    QVERIFY2(afterWrite > 0, "no kill came after a completed write");
    QVERIFY2(duringWrite > 0, "no kill came during a write");
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestSettingsKill test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settings_kill.moc"
