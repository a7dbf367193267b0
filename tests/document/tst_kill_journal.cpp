#include "KillWriter.h"
#include "TestFiles.h"
#include "Typing.h"
#include "app/TMainForm.h"
#include "document/CrashJournal.h"
#include "document/DocumentFile.h"
#include "document/DocumentLoader.h"
#include "document/JournalFiles.h"
#include "document/JournalRecovery.h"
#include "platform/PlatformError.h"
#include "platform/RichEdit.h"
#include "platform/ScriptedDialogs.h"

#include <QApplication>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <csignal>
#include <ctime>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

// A run killed with SIGKILL at a random moment while text is typed, while a large file loads or
// while saves run: the journal it leaves gives back exactly a state the document had, never a
// mixture and never an error, and never one older than the last step the run knew to be on
// disk (its sync points: the run waits for the journal's writes now and then, and notes the
// step only then). The next start restores as the window does, or, for the rows that say so,
// with restoreJournal at once. KORVAN_KILL_RUNS sets the kills per row.
class TestKillJournal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedRunIsRestoredToARecentState_data();
    void killedRunIsRestoredToARecentState();
};

namespace {

constexpr int kMaxSteps = 1 << 20;
constexpr int kTypedBeforeLoad = 150;
constexpr int kSaveEvery = 60;
constexpr qint64 kSecondNs = 1000000000;

// What the killed run tells the test: state i of the document began at stateSince[i]; the
// document as it was after step synced is on disk.
struct Shared
{
    std::atomic<int> steps;
    std::atomic<int> synced;
    qint64 stateSince[kMaxSteps + 1];
};

qint64 monotonicNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * kSecondNs + ts.tv_nsec;
}

enum class Scenario { Typing, Loading, Saving };

struct Setup
{
    Scenario scenario;
    QString folder; // the program folder, ending with "/"
    QString recovery;
    QString document; // the file the session starts from (and saves to)
    QString original; // a copy of it as it was at the start
    QString large;    // the file opened in the middle of a loading session
    quint32 seed;
};

// Step of typing: characters mostly, sometimes Enter, Backspace or a caret move.
void typeStep(RichEdit& edit, QRandomGenerator& rng)
{
    switch (rng.bounded(10)) {
    case 0:
        QTest::keyClick(&edit, Qt::Key_Return);
        break;
    case 1:
        QTest::keyClick(&edit, Qt::Key_Backspace);
        break;
    case 2:
        edit.setCaret(qsizetype(rng.bounded(int(std::min<qsizetype>(edit.length() + 1, 1 << 30)))));
        break;
    default:
        typeText(&edit, QString(QChar(rng.bounded(2) ? u'あ' + rng.bounded(80) : u'a' + rng.bounded(26))));
        break;
    }
}

// The document's steps, the same in the killed run and in the test's replay of it. Returns
// false when step is the file load.
bool isLoadStep(const Setup& s, int step)
{
    return s.scenario == Scenario::Loading && step == kTypedBeforeLoad + 1;
}

[[noreturn]] void runSession(const Setup& s, Shared* shared)
{
    RichEdit edit;
    QString name = s.document;
    loadDocumentFile(edit, s.document);
    auto* journal = new CrashJournal(edit, s.recovery, [&] { return name; }, &edit);
    journal->startClean(s.document);
    QRandomGenerator rng(s.seed);
    // Apart from rng, which the test replays.
    QRandomGenerator syncs(s.seed ^ 0x5eedu);
    shared->stateSince[0] = monotonicNs();
    for (int step = 1; step <= kMaxSteps; ++step) {
        if (isLoadStep(s, step)) {
            DocumentLoader loader(edit);
            QEventLoop wait;
            QObject::connect(&loader, &DocumentLoader::loaded, &wait, &QEventLoop::quit);
            QObject::connect(&loader, &DocumentLoader::failed, [](const QString&) { _exit(5); });
            loader.start(s.large);
            wait.exec();
            name = s.large;
            journal->startClean(s.large);
        } else {
            typeStep(edit, rng);
        }
        shared->stateSince[step] = monotonicNs();
        shared->steps.store(step);
        if (s.scenario == Scenario::Saving && step % kSaveEvery == 0)
            writeEditorDocument(edit, s.document, DocumentWrite::Save);
        if (syncs.bounded(6) == 0) {
            journal->waitUntilWritten();
            shared->synced.store(step);
        }
        if (step % 8 == 0)
            QCoreApplication::processEvents();
    }
    _exit(4);
}

// How the next start restores a journal.
enum class Restore { AsTheWindow, AtOnce };
struct Restored
{
    bool fromJournal = false;
    bool inSteps = false; // the window rebuilt it on the loader's worker
};

// The window's start on the folder, answering はい to the one question: the restored text.
QString restoreAsTheWindow(const Setup& s, QString& failure, bool& inSteps)
{
    ScriptedDialogs dialogs;
    dialogs.answer(Dialogs::Answer::Yes);
    TMainForm form(ProgramFolder{s.folder}, dialogs);
    inSteps = form.Loader->isLoading();
    if (!QTest::qWaitFor([&] { return !form.Loader->isLoading(); }, 60000))
        failure = u"the restore did not end"_qs;
    else if (dialogs.questions().size() != 1 || !dialogs.errors().isEmpty())
        failure = u"asked %1, errors: %2"_qs.arg(dialogs.questions().size())
                      .arg(dialogs.errors().join(u'\n'));
    else if (!form.TextEdit->isModified())
        failure = u"restored as not modified"_qs;
    // Ended as a confirmed quit ends it, the journal leaves nothing behind.
    if (CrashJournal* journal = CrashJournal::of(*form.TextEdit))
        journal->discard();
    return form.TextEdit->text();
}

// What the next start finds: the restored text, or, without a journal, the text of the file the
// document was last as.
QString nextStart(const Setup& s, Restore how, int steps, QString& failure, Restored& restored)
{
    std::vector<LeftJournal> left = takeLeftJournals(s.recovery);
    if (left.size() > 1) {
        failure = u"%1 journals left"_qs.arg(left.size());
        return {};
    }
    RichEdit edit;
    restored.fromJournal = !left.empty();
    if (!left.empty() && how == Restore::AsTheWindow) {
        left.clear(); // unlocked, for the window to take
        return restoreAsTheWindow(s, failure, restored.inSteps);
    }
    if (left.empty()) {
        // Without a journal after the typing before the load, the load ended (its step may not
        // have been counted yet).
        loadDocumentFile(edit, s.scenario == Scenario::Loading && steps >= kTypedBeforeLoad
                                   ? s.large
                                   : s.document);
        return edit.text();
    }
    try {
        restoreJournal(edit, left[0].contents, left[0].lock->basePath());
    } catch (const PlatformError& e) {
        failure = e.message();
        return {};
    }
    if (!edit.isModified())
        failure = u"restored as not modified"_qs;
    left[0].lock->removeFiles();
    return edit.text();
}

// The latest state up to steps that has text; -1 when none.
int findState(const Setup& s, int steps, const QString& text)
{
    RichEdit edit;
    loadDocumentFile(edit, s.original);
    QRandomGenerator rng(s.seed);
    int found = edit.length() == text.size() && edit.text() == text ? 0 : -1;
    for (int step = 1; step <= steps; ++step) {
        if (isLoadStep(s, step))
            loadDocumentFile(edit, s.large);
        else
            typeStep(edit, rng);
        if (edit.length() == text.size() && edit.text() == text)
            found = step;
    }
    return found;
}

void writeLines(const QString& path, qsizetype bytes)
{
    QByteArray line;
    for (int i = 0; i < 40; ++i)
        line += "\x82\xa0";
    line += "\r\n";
    QByteArray all;
    all.reserve(bytes + line.size());
    while (all.size() < bytes)
        all += line;
    writeFileBytes(path, all);
}

} // namespace

void TestKillJournal::killedRunIsRestoredToARecentState_data()
{
    QTest::addColumn<int>("scenario");
    QTest::addColumn<int>("restore");
    QTest::addColumn<int>("kills");
    QTest::addColumn<int>("withinMs"); // the kill comes within this time of the start
    const int atOnce = int(Restore::AtOnce);
    const int window = int(Restore::AsTheWindow);
    QTest::newRow("typing") << int(Scenario::Typing) << atOnce << 16 << 1500;
    QTest::newRow("saving") << int(Scenario::Saving) << atOnce << 16 << 2000;
    // Many changes, or a large base: the window rebuilds these on the loader's worker and puts
    // them in in steps.
    QTest::newRow("typing, restored by the window") << int(Scenario::Typing) << window << 8 << 1500;
    QTest::newRow("loading a large file, restored by the window")
        << int(Scenario::Loading) << window << 6 << 3000;
}

void TestKillJournal::killedRunIsRestoredToARecentState()
{
    QFETCH(int, scenario);
    QFETCH(int, restore);
    QFETCH(int, kills);
    QFETCH(int, withinMs);
    kills = killRuns(kills);
    auto* shared = static_cast<Shared*>(
        mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    QVERIFY(shared != MAP_FAILED);
    int restored = 0;
    int inSteps = 0;
    int plainFiles = 0;
    qint64 oldestNs = 0;
    int behindSync = 0;
    for (int run = 0; run < kills; ++run) {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const Setup s{Scenario(scenario),
                      dir.path() + u'/',
                      dir.path() + u"/recovery/"_qs,
                      dir.path() + u"/doc.txt"_qs,
                      dir.path() + u"/original.txt"_qs,
                      dir.path() + u"/large.txt"_qs,
                      quint32(1000 + run)};
        writeFileBytes(s.document, "a document\r\nof three\r\nlines");
        writeFileBytes(s.original, readFileBytes(s.document));
        if (s.scenario == Scenario::Loading)
            writeLines(s.large, qsizetype(6) << 20);
        shared->steps.store(0);
        shared->synced.store(0);

        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0)
            runSession(s, shared);
        usleep(useconds_t(QRandomGenerator::global()->bounded(withinMs * 1000)));
        const qint64 killedAt = monotonicNs();
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, "the run ended by itself");

        // The step under way may be on disk before the run counted it.
        const int steps = shared->steps.load();
        QString failure;
        Restored how;
        const QString text = nextStart(s, Restore(restore), steps, failure, how);
        QVERIFY2(failure.isEmpty(), qPrintable(u"kill %1: "_qs.arg(run) + failure));
        const int state = findState(s, steps + 1, text);
        QVERIFY2(state >= 0, qPrintable(u"kill %1 after %2 steps: a text the document never had"_qs
                                            .arg(run)
                                            .arg(steps)));
        const int synced = shared->synced.load();
        QVERIFY2(state >= synced, qPrintable(u"kill %1: restored step %2, yet step %3 was on disk"_qs
                                                 .arg(run)
                                                 .arg(state)
                                                 .arg(synced)));
        // For the record only: how far behind the kill the restored state was.
        const qint64 ageNs = state >= steps ? 0 : killedAt - shared->stateSince[state + 1];
        oldestNs = std::max(oldestNs, ageNs);
        behindSync = std::max(behindSync, steps - synced);
        // Whatever the kill left in the recovery folder has gone with the restore.
        if (QFileInfo::exists(s.recovery))
            QCOMPARE(folderEntries(s.recovery), QStringList());
        ++(how.fromJournal ? restored : plainFiles);
        inSteps += how.inSteps;
    }
    munmap(shared, sizeof(Shared));
    // A row whose kills never met a journal would prove nothing about it, nor one meant for the
    // window's restore in steps that never took it.
    QVERIFY2(restored > 0, "no kill left a journal to restore");
    if (Restore(restore) == Restore::AsTheWindow)
        QVERIFY2(inSteps > 0, "no kill left a journal the window restores in steps");
    qInfo("%d kills: %d restored from the journal (%d of them in steps), %d with the document "
          "as its file (no journal), 0 errors, 0 mixtures, none before its last sync point; "
          "oldest state: %lld ms before the kill; most steps after a sync point: %d",
          kills, restored, inSteps, plainFiles, qlonglong(oldestNs / 1000000), behindSync);
}

QTEST_MAIN(TestKillJournal)
#include "tst_kill_journal.moc"
