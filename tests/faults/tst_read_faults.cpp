#include "FaultInjector.h"
#include "MainFormFixture.h"
#include "document/DocumentLoader.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QSignalSpy>
#include <QToolButton>
#include <limits>

Q_DECLARE_METATYPE(Fault)

// Opening a file that fails while it is read, in one step and in steps: the document on
// screen stays as it was (text, name, caption, modified flag, undo) and the user is told
// once, naming the file. Nothing half-read ever takes the document's place.
class TestReadFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void failedOpenKeepsTheDocument_data();
    void failedOpenKeepsTheDocument();
};

namespace {

const QString OldText = u"前の文書\r\nまだ保存していない"_qs;

// Enough lines that the file comes in several reads (the reader takes 8 MB at a time).
QByteArray manyLines()
{
    QByteArray bytes;
    const QByteArray line = "\x93\xFA\x96\x7B\x8C\xEA, read in blocks\r\n";
    bytes.reserve((qsizetype(9) << 20) + line.size());
    while (bytes.size() < (qsizetype(9) << 20))
        bytes += line;
    return bytes;
}

// A sparse file of size bytes: takes no space and reads as zeros.
void makeSparse(const QString& path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
        qFatal("cannot make %s", qPrintable(path));
}

} // namespace

void TestReadFaults::failedOpenKeepsTheDocument_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<bool>("huge");       // the file starts just below the size limit
    QTest::addColumn<QString>("message"); // %1: the path
    QTest::addColumn<bool>("steps");

    const QString cannotOpen = u"ファイル %1 は開けません"_qs;
    const QString tooLarge = u"ファイル %1 は大きすぎて開けません"_qs;
    const qint64 limit = qint64(1) << 30;
    struct Case
    {
        const char* name;
        Fault fault;
        bool huge;
        QString message;
    };
    const Case cases[] = {
        {"EIO on the first read", {u"read"_qs, u"EIO"_qs, u"1"_qs}, false, cannotOpen},
        {"EIO on a later read", {u"read"_qs, u"EIO"_qs, u"2"_qs}, false, cannotOpen},
        {"EACCES on open", {u"open"_qs, u"EACCES"_qs}, false, cannotOpen},
        {"cut short while read",
         {u"read"_qs, u"EIO"_qs, u"2"_qs, false, false, u"size:1000"_qs},
         false,
         cannotOpen},
        {"written over while read",
         {u"read"_qs, u"EIO"_qs, u"2"_qs, false, false, u"rewrite"_qs},
         false,
         cannotOpen},
        {"grown past the size limit while read",
         {u"read"_qs, u"EIO"_qs, u"1"_qs, false, false, u"size:"_qs + QString::number(limit + 1)},
         true,
         tooLarge},
    };
    for (const Case& c : cases)
        for (const bool steps : {false, true})
            QTest::addRow("%s, %s", c.name, steps ? "in steps" : "in one step")
                << c.fault << c.huge << c.message << steps;
}

void TestReadFaults::failedOpenKeepsTheDocument()
{
    QFETCH(Fault, fault);
    QFETCH(bool, huge);
    QFETCH(QString, message);
    QFETCH(bool, steps);

    MainFormFixture f;
    TMainForm& form = f.form();
    form.show();
    const QString old = f.folder() + u"old.txt"_qs;
    writeFileBytes(old, "old file");
    form.Core.FileName = old;
    f.text().setText(OldText);
    QTest::keyClicks(&f.text(), u"z"_qs); // modified, with something to undo
    form.setTitle();
    const QString text = f.text().text();
    QVERIFY(f.text().isModified());

    const QString path = f.folder() + u"new.txt"_qs;
    if (huge)
        makeSparse(path, (qint64(1) << 30) - (qint64(4) << 20));
    else
        writeFileBytes(path, manyLines());
    {
        // Written long ago, so that a change while it is read gives it another time.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                 QFileDevice::FileModificationTime));
    }
    form.Loader->setThreshold(steps ? 0 : std::numeric_limits<qint64>::max());

    QSignalSpy failed(form.Loader, &DocumentLoader::failed);
    QSignalSpy loaded(form.Loader, &DocumentLoader::loaded);
    const long hits = injectFault(fault, path + u'$', [&] {
        f.dialogs().answerFile(path);
        form.LoadButton->click();
        if (steps)
            QTRY_VERIFY_WITH_TIMEOUT(!form.Loader->isLoading(), 60000);
    });
    QVERIFY2(hits > 0, "no fault was injected");
    QCOMPARE(f.dialogs().errors(), QStringList{message.arg(path)});
    QCOMPARE(loaded.size(), 0);
    // A load in steps reads the file on its worker, the look at its encoding included.
    QCOMPARE(failed.size(), steps ? 1 : 0);
    QCOMPARE(f.text().text(), text);
    QCOMPARE(form.Core.FileName, old);
    QCOMPARE(form.windowTitle(), u"Korvan - old.txt"_qs);
    QVERIFY(f.text().isModified());
    QVERIFY(f.text().document()->isUndoAvailable());
    QVERIFY(!f.text().isLoading());
    QVERIFY(!f.text().isReadOnly());
    f.text().undo();
    QCOMPARE(f.text().text(), OldText);
}

int main(int argc, char** argv)
{
    runUnderFaultShim(argv);
    QApplication app(argc, argv);
    TestReadFaults test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_read_faults.moc"
