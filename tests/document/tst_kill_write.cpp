#include "KillWriter.h"
#include "TestFiles.h"
#include "document/DocumentFile.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// A writer killed at any moment leaves the old file or the new one, whole; a file rewritten in
// place (it has a second name) may be torn only while a whole safety copy stands beside it.
// What a kill leaves beside the file goes at the next write. KORVAN_KILL_RUNS sets how many
// kills per row (a longer run than the default).
class TestKillWrite : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedWriterLeavesOneWholeVersion_data();
    void killedWriterLeavesOneWholeVersion();
};

namespace {

struct Version
{
    QString text;
    QByteArray bytes; // what the file must hold, built independently of the writer
};

// Lines of one kana, so old and new differ in every pair.
Version version(qsizetype bytes, char16_t kana, char trail)
{
    constexpr int perLine = 60;
    Version v;
    const qsizetype lines = bytes / (perLine * 2 + 2);
    const QString line = QString(perLine, QChar(kana)) + u'\n';
    QByteArray lineBytes;
    for (int i = 0; i < perLine; ++i)
        lineBytes += QByteArray("\x82") + trail;
    lineBytes += "\r\n";
    v.text.reserve(lines * line.size());
    v.bytes.reserve(lines * lineBytes.size());
    for (qsizetype i = 0; i < lines; ++i) {
        v.text += line;
        v.bytes += lineBytes;
    }
    return v;
}

} // namespace

void TestKillWrite::killedWriterLeavesOneWholeVersion_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<int>("kills");
    QTest::addColumn<bool>("hardLinked");
    QTest::newRow("1 MB") << qsizetype(1) << 40 << false;
    QTest::newRow("20 MB") << qsizetype(20) << 6 << false;
    QTest::newRow("1 MB, second hard link") << qsizetype(1) << 30 << true;
}

void TestKillWrite::killedWriterLeavesOneWholeVersion()
{
    QFETCH(qsizetype, size);
    QFETCH(int, kills);
    QFETCH(bool, hardLinked);
    kills = killRuns(kills);
    const Version a = version(size << 20, u'あ', '\xa0');
    const Version b = version(size << 20, u'い', '\xa2');
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"doc.txt"_qs);

    // One timed write sets how long to wait before a kill: anywhere across a few writes.
    writeDocumentFile(path, b.text); // builds the codec tables first
    QElapsedTimer timer;
    timer.start();
    writeDocumentFile(path, a.text);
    const qint64 writeUs = qMax<qint64>(timer.nsecsElapsed() / 1000, 1000);
    QCOMPARE(readFileBytes(path), a.bytes);
    const QString link = dir.filePath(u"other name"_qs);
    if (hardLinked)
        QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()) == 0);
    const QStringList files = folderEntries(dir.path());

    int sawOld = 0;
    int sawNew = 0;
    int afterWrite = 0;
    int duringWrite = 0;
    const auto written = [&](int i) -> const Version& { return i % 2 ? a : b; };
    int sawTorn = 0;
    int temporaries = 0;
    int copies = 0;
    for (int run = 0; run < kills; ++run) {
        // In the first, second or third write: so also after one has completed.
        const Kill k = killWriterAtRandom([&](int i) { writeDocumentFile(path, written(i).text); },
                                          (run + 1) % 3, writeUs * 3 / 2);
        QVERIFY2(k.killed, "the writer did not run until the kill");
        afterWrite += k.completed > 0;
        duringWrite += k.duringWrite();

        const QByteArray now = readFileBytes(path);
        const Leftovers left = leftoversBeside(path, {a.bytes, b.bytes}, files);
        QVERIFY2(left.tornCopies.isEmpty(),
                 qPrintable(u"torn safety copy "_qs + left.tornCopies.join(u", ")));
        QVERIFY2(left.strangers.isEmpty(), qPrintable(left.strangers.join(u", ")));
        if (now == a.bytes)
            ++sawOld;
        else if (now == b.bytes)
            ++sawNew;
        else if (hardLinked && left.wholeCopies == 1)
            ++sawTorn;
        else
            QFAIL(qPrintable(u"torn file after kill %1: %2 bytes"_qs.arg(run).arg(now.size())));
        // Between two writes the file is the one written last.
        if (!k.duringWrite() && k.completed > 0)
            QCOMPARE(now, written(k.completed - 1).bytes);
        temporaries += left.temporaries;
        copies += left.wholeCopies;
        if (hardLinked)
            QCOMPARE(readFileBytes(link), now);
    }
    // The next write takes away whatever the last kill left, but a safety copy: that one is
    // kept under a name of its own, as every earlier one was, each a whole version.
    writeDocumentFile(path, a.text);
    const Leftovers after = leftoversBeside(path, {a.bytes, b.bytes}, files);
    QVERIFY2(after.temporaries == 0 && after.wholeCopies == 0 && after.tornCopies.isEmpty() &&
                 after.strangers.isEmpty(),
             qPrintable(folderEntries(dir.path()).join(u", ")));
    QVERIFY(hardLinked || after.keptCopies == 0);
    qInfo("%d kills at up to %lld us, %d during a write, %d after a completed one: old %d, "
          "new %d, torn beside a whole safety copy %d, temporaries left %d, safety copies left "
          "%d; left after the next write: 0, whole copies kept by later writes: %d",
          kills, qlonglong(writeUs * 3 / 2), duringWrite, afterWrite, sawOld, sawNew, sawTorn,
          temporaries, copies, after.keptCopies);
    // A writer that never got going, or never got done, would pass everything above.
    QVERIFY2(afterWrite > 0, "no kill came after a completed write");
    QVERIFY2(duringWrite > 0, "no kill came during a write");
}

QTEST_GUILESS_MAIN(TestKillWrite)
#include "tst_kill_write.moc"
