// What the crash journal costs on documents of 2, 20 and 50 MB (or the sizes given): typing at
// the end with and without it, how soon a key is on disk, the journal's size, the first
// change after opening (the loaded bytes are hashed and copied into the journal's base copy
// then, off the GUI thread), saving (the bytes are hashed and the write noted first) and
// restoring at the next start.
// Usage: bench_journal [MEGABYTES...] [restore] (restore: only the restores of many edits).
// Prints one figure per line: name value unit.
#include "BenchSupport.h"
#include "document/CrashJournal.h"
#include "document/DocumentFile.h"
#include "document/JournalFiles.h"
#include "document/JournalRecovery.h"
#include "platform/LargeBuffers.h"
#include "platform/RichEdit.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <ctime>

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
    const QByteArray loaded = readDocumentBytes(path);
    loadDocumentBytes(edit, loaded);
    QApplication::processEvents();

    const std::vector<double> plain = typeAtEnd(edit, 100);
    print(figure(mb, "typing_without_p95"), percentile(plain, 95), "ms");

    auto* journal = new CrashJournal(
        edit, recovery, [&] { return path; }, &edit);
    // As after opening: the bytes loaded are the base, copied at the first change.
    journal->startLoaded(path, loaded, 0);
    QElapsedTimer first;
    first.start();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("あ"));
    const double firstCpu = cpuMs();
    QApplication::sendEvent(&edit, &press);
    print(figure(mb, "first_change_gui_cpu"), cpuMs() - firstCpu, "ms");
    journal->waitUntilWritten();
    print(figure(mb, "first_change_and_base_copy_on_disk"), first.nsecsElapsed() / 1e6, "ms");
    const QString basePath = QString(journal->journalPath()).replace(u".journal"_qs, u".base"_qs);
    print(figure(mb, "base_copy_size"), QFileInfo(basePath).size() / 1048576.0, "MB");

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
    restoreJournal(restored, left.at(0).contents, left.at(0).lock->basePath());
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

// A journal of many separate edits, as a replace-all with fewer matches than lines leaves:
// 100,000 words replaced down a 5 MB text. Its base is the text itself, or (file) a CP932
// file of that text with its copy beside the journal; written into recovery, returned with the
// text they give.
struct ManyEdits
{
    QString base;
    QString expected;
    int edits = 0;
};

ManyEdits writeManyEditsJournal(const QString& folder, const QString& filePath)
{
    ManyEdits m;
    const QString line = QString(48, QChar(u'本'));
    const int lines = 5 * 1024 * 1024 / int((line.size() + 2) * 1.0);
    m.base.reserve(qsizetype(lines) * (line.size() + 2));
    for (int i = 0; i < lines; ++i)
        m.base += line + QStringLiteral("\r\n");
    const std::unique_ptr<JournalLock> lock = JournalLock::take(folder, newJournalId());
    QByteArray bytes = journal::header();
    if (filePath.isEmpty()) {
        bytes += journal::nameRecord(QStringLiteral("Undef")) + journal::textBaseRecord(m.base, 1);
    } else {
        writeDocumentFile(filePath, m.base);
        const QByteArray fileBytes = readDocumentBytes(filePath);
        JournalFileRef ref;
        ref.path = filePath;
        ref.size = fileBytes.size();
        ref.hash = QCryptographicHash::hash(fileBytes, QCryptographicHash::Sha1);
        bytes += journal::nameRecord(filePath) + journal::fileBaseRecord(ref, 1);
        QFile copy(lock->basePath());
        copy.open(QIODevice::WriteOnly);
        copy.write(fileBytes);
    }
    m.edits = 100000;
    m.expected = m.base;
    for (int i = 0; i < m.edits; ++i) {
        const qsizetype at = qsizetype(i) * lines / m.edits * (line.size() + 2) + 10;
        bytes += journal::editRecord({at, 2, QStringLiteral("置換")}, 2);
        m.expected.replace(at, 2, QStringLiteral("置換"));
    }
    bytes += journal::caretRecord(m.expected.size() / 2);
    QFile file(lock->journalPath());
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return m;
}

void measureManyEdits()
{
    QTemporaryDir dir;
    const QString recovery = dir.filePath(QStringLiteral("recovery/"));
    const ManyEdits m = writeManyEditsJournal(recovery, {});
    {
        // What the question costs before it is asked: every record read and checked.
        const QString path = recovery + journalIds(recovery).constFirst() + u".journal"_qs;
        const QByteArray bytes = readDocumentBytes(path);
        print("journal_read_100000_edits_5MB_text_cpu",
              bench::bestMs(3, [&] { journal::read(bytes); }), "ms");
        print("journal_crc_of_it_cpu", bench::bestMs(3, [&] { journal::crc32(bytes); }), "ms");
    }
    const double cpu = cpuMs();
    QElapsedTimer wall;
    wall.start();
    std::vector<LeftJournal> left = takeLeftJournals(recovery);
    RichEdit restored;
    restoreJournal(restored, left.at(0).contents, left.at(0).lock->basePath());
    print("journal_restore_100000_edits_5MB_cpu", cpuMs() - cpu, "ms");
    print("journal_restore_100000_edits_5MB_wall", wall.nsecsElapsed() / 1e6, "ms");
    if (left.at(0).contents.edits.size() != m.edits || restored.text() != m.expected)
        std::fprintf(stderr, "the journal of many edits restored wrongly\n");
}

double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The same journal restored as the user meets it: a shown window started on a program folder
// that holds it, the question answered はい. The window's longest stall is the longest wall
// time between two turns of its event loop (a zero-interval timer), from the start of the
// window (its making counts: the question and what comes before the first turn) until the
// text is in; the CPU is the whole program's, worker threads included.
void measureRestoreInWindow(bool fromFile)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    const ManyEdits m =
        writeManyEditsJournal(folder + QStringLiteral("recovery/"),
                              fromFile ? dir.filePath(QStringLiteral("doc.txt")) : QString());
    const QByteArray name =
        QByteArray("journal_restore_window_100000_edits_5MB_") + (fromFile ? "file_" : "text_");
    ScriptedDialogs dialogs;
    dialogs.answer(Dialogs::Answer::Yes);
    const double cpu = processCpuMs();
    const double guiCpu = cpuMs();
    QElapsedTimer wall;
    wall.start();
    QElapsedTimer sinceTurn;
    sinceTurn.start();
    TMainForm form(ProgramFolder{folder}, dialogs);
    form.resize(900, 700);
    form.show();
    print(name + "window_made", wall.nsecsElapsed() / 1e6, "ms");
    double longest = 0;
    QTimer turns;
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTurn.nsecsElapsed() / 1e6);
        sinceTurn.start();
    });
    turns.start();
    while (form.TextEdit->isLoading() || form.Journal->isRestoring())
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    longest = std::max(longest, sinceTurn.nsecsElapsed() / 1e6);
    print(name + "wall", wall.nsecsElapsed() / 1e6, "ms");
    print(name + "cpu", processCpuMs() - cpu, "ms");
    print(name + "gui_cpu", cpuMs() - guiCpu, "ms");
    print(name + "longest_stall", longest, "ms");
    if (form.TextEdit->text() != m.expected || !form.TextEdit->isModified() ||
        !dialogs.errors().isEmpty())
        std::fprintf(stderr, "the window restored the journal of many edits wrongly\n");
}

} // namespace

int main(int argc, char** argv)
{
    bench::useOffscreenPlatform();
    mapLargeBuffers(); // as the program does
    QApplication app(argc, argv);
    QList<qsizetype> sizes;
    bool restoreOnly = false;
    for (int i = 1; i < argc; ++i) {
        restoreOnly = restoreOnly || QByteArray(argv[i]) == "restore";
        if (const qsizetype mb = QByteArray(argv[i]).toLongLong(); mb > 0)
            sizes += mb;
    }
    if (sizes.isEmpty() && !restoreOnly)
        sizes = {2, 20, 50};
    for (const qsizetype mb : sizes)
        measure(mb);
    measureManyEdits();
    {
        // For scale: the same window made on a folder without a journal.
        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        QElapsedTimer made;
        made.start();
        TMainForm form(ProgramFolder{dir.path() + u'/'}, dialogs);
        form.resize(900, 700);
        form.show();
        print("journal_restore_window_without_journal_window_made", made.nsecsElapsed() / 1e6,
              "ms");
    }
    measureRestoreInWindow(false);
    measureRestoreInWindow(true);
    return 0;
}
