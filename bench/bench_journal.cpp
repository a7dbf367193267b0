// What the crash journal costs on documents of 2, 20 and 50 MB (or the sizes given): typing at
// the end with and without it, how soon a key is on disk, the journal's size, the first
// change after opening (the file is hashed then, off the GUI thread), saving (the bytes are
// hashed and the write noted first) and restoring at the next start.
// Usage: bench_journal [MEGABYTES...]. Prints one figure per line: name value unit.
#include "BenchSupport.h"
#include "document/CrashJournal.h"
#include "document/DocumentFile.h"
#include "document/JournalRecovery.h"
#include "platform/RichEdit.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTemporaryDir>

namespace {

using bench::cpuMs;
using bench::print;

QByteArray figure(qsizetype mb, const char* what)
{
    return "journal_" + QByteArray::number(mb) + "MB_" + what;
}

double percentile(std::vector<double> v, int p)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * size_t(p) / 100)];
}

// Real key events at the end, each with the repaint it causes: GUI thread CPU per key.
std::vector<double> typeAtEnd(RichEdit& edit, int keys)
{
    edit.setCaret(edit.length());
    QApplication::processEvents();
    std::vector<double> times;
    for (int i = 0; i < keys; ++i) {
        const double start = cpuMs();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("あ"));
        QApplication::sendEvent(&edit, &press);
        QApplication::processEvents();
        times.push_back(cpuMs() - start);
    }
    return times;
}

void measure(qsizetype mb)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.txt"));
    const QString recovery = dir.filePath(QStringLiteral("recovery/"));
    const QString text = bench::lineDocument(mb);
    writeDocumentFile(path, text);

    RichEdit edit;
    edit.resize(900, 700);
    edit.show();
    loadDocumentFile(edit, path);
    QApplication::processEvents();

    const std::vector<double> plain = typeAtEnd(edit, 100);
    print(figure(mb, "typing_without_p95"), percentile(plain, 95), "ms");

    auto* journal = new CrashJournal(
        edit, recovery, [&] { return path; }, &edit);
    journal->startClean(path); // as after opening: the file is hashed at the first change
    QElapsedTimer first;
    first.start();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("あ"));
    QApplication::sendEvent(&edit, &press);
    journal->waitUntilWritten();
    print(figure(mb, "first_change_on_disk"), first.nsecsElapsed() / 1e6, "ms");

    const std::vector<double> journalled = typeAtEnd(edit, 200);
    print(figure(mb, "typing_p95"), percentile(journalled, 95), "ms");
    print(figure(mb, "typing_median"), percentile(journalled, 50), "ms");

    // How long a key takes to reach the disk when the writer is idle.
    std::vector<double> onDisk;
    for (int i = 0; i < 30; ++i) {
        QElapsedTimer t;
        t.start();
        QApplication::sendEvent(&edit, &press);
        journal->waitUntilWritten();
        onDisk.push_back(t.nsecsElapsed() / 1e6);
    }
    print(figure(mb, "key_on_disk_p95"), percentile(onDisk, 95), "ms");
    print(figure(mb, "file_after_230_keys"), QFileInfo(journal->journalPath()).size() / 1024.0,
          "KB");

    // Saving: the SHA-1 the save takes of its bytes, and the whole save with the journal.
    const QByteArray bytes = readDocumentBytes(path);
    print(figure(mb, "save_hash_cpu"),
          bench::bestMs(3, [&] { QCryptographicHash::hash(bytes, QCryptographicHash::Sha1); }),
          "ms");
    print(figure(mb, "save_total"),
          bench::bestMs(1, [&] { writeEditorDocument(edit, path, DocumentWrite::Save); }), "ms");

    // A pasted block far from the end, then the next start restores all of it.
    edit.setCaret(edit.length() / 2);
    edit.insertPlainText(QString(100000, QChar(u'猫')));
    journal->waitUntilWritten();
    print(figure(mb, "file_after_paste"), QFileInfo(journal->journalPath()).size() / 1024.0, "KB");
    const QString expected = edit.text();
    delete journal;
    QElapsedTimer restore;
    restore.start();
    std::vector<LeftJournal> left = takeLeftJournals(recovery);
    RichEdit restored;
    restoreJournal(restored, left.at(0).contents);
    print(figure(mb, "restore"), restore.nsecsElapsed() / 1e6, "ms");
    // The same file opened plainly, for scale.
    {
        RichEdit opened;
        QElapsedTimer open;
        open.start();
        loadDocumentFile(opened, path);
        print(figure(mb, "open_for_scale"), open.nsecsElapsed() / 1e6, "ms");
    }
    if (restored.text() != expected)
        std::fprintf(stderr, "restored text differs at %lld MB\n", qlonglong(mb));
}

} // namespace

int main(int argc, char** argv)
{
    bench::useOffscreenPlatform();
    QApplication app(argc, argv);
    QList<qsizetype> sizes;
    for (int i = 1; i < argc; ++i)
        sizes += QByteArray(argv[i]).toLongLong();
    if (sizes.isEmpty())
        sizes = {2, 20, 50};
    for (const qsizetype mb : sizes)
        measure(mb);
    return 0;
}
