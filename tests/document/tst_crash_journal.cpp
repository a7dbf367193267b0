/*
 * Drives a real RichEdit with a CrashJournal attached, ends the run by destroying the journal
 * without discard, then takes what is left in the recovery folder and replays it into a fresh
 * editor. Text, caret and name must match what the first editor had. The changes come largely from
 * randomChange with fixed seeds, so a failing run can be repeated. The journal is written in the
 * background, so waitUntilWritten has to come before a test relies on what typing put on disk. The
 * tests share one temporary folder, whose recovery part init removes before each run.
 */
#include "NeededTool.h"
#include "TestFiles.h"
#include "Typing.h"
#include "document/CrashJournal.h"
#include "document/DocumentFile.h"
#include "document/JournalFiles.h"
#include "document/JournalRecovery.h"
#include "platform/PlatformError.h"
#include "platform/RichEdit.h"

#include <QApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

#include <unistd.h>

// The crash journal of a live editor: every kind of change is caught, and a journal left
// behind gives back exactly the text, caret and name the editor had.
class TestCrashJournal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void everyChangeIsReported();
    void leftJournalRestoresTheDocument_data();
    void leftJournalRestoresTheDocument();
    void writeOverTheBaseKeepsTheJournalUsable();
    void changedBaseFileIsReported();
    void runningInstancesKeepTheirJournals();
    void cleanStatesRemoveTheJournal();
    void othersJournalsAreNeverOffered_data();
    void othersJournalsAreNeverOffered();
    void rebuiltTextIsTheEditorsText_data();
    void rebuiltTextIsTheEditorsText();

private:
    // Ends in a slash because the journal, lock and base names are appended to it directly.
    // Nothing is created here: cleanStatesRemoveTheJournal checks that the folder is absent at
    // first.
    QString recovery() const { return m_dir.path() + u"/recovery/"_qs; }
    QString file(const QString& name) const { return m_dir.path() + u'/' + name; }
    QTemporaryDir m_dir;
};

namespace {

// One change of the kinds a user or a command makes; returns which kind.
int randomChange(RichEdit& edit, QRandomGenerator& rng)
{
    // bounded excludes its upper limit; the added 1 lets the end of the text be drawn too. With a
    // length of 3 the result is 0 to 3.
    const auto randomPosition = [&] { return qsizetype(rng.bounded(int(edit.length() + 1))); };
    static const QStringList texts = {u"a"_qs,    u"かな"_qs, u"x\r\ny"_qs,
                                      u"\r\n"_qs, QString(),  u"長い行の途中に入る文"_qs};
    const int kind = int(rng.bounded(13));
    switch (kind) {
    case 0:
    case 1:
        typeText(&edit, QString(texts[rng.bounded(int(texts.size()))]).remove(u'\r').remove(u'\n'));
        break;
    case 2:
        QTest::keyClick(&edit, Qt::Key_Return);
        break;
    case 3:
        QTest::keyClick(&edit, Qt::Key_Backspace);
        break;
    case 4:
        QTest::keyClick(&edit, Qt::Key_Delete);
        break;
    case 5:
        edit.setSelection(randomPosition(), rng.bounded(6));
        edit.replaceSelection(texts[rng.bounded(int(texts.size()))]);
        break;
    case 6:
        edit.setSelection(randomPosition(), rng.bounded(8));
        edit.cut();
        // Drawn after the cut, when the text may be shorter, so that the position still lies
        // inside it.
        edit.setCaret(randomPosition());
        edit.paste();
        break;
    case 7:
        edit.undo();
        break;
    case 8:
        edit.addLine(u"added line"_qs);
        break;
    case 9: {
        // A change of formats only, as a loaded RTF file has.
        QTextCursor c = edit.textCursor();
        c.setPosition(0);
        // characterCount includes the closing paragraph separator, so one less is the last valid
        // position. An empty document gives 0 and so an empty selection; a longer one gives at
        // most its first five characters.
        c.setPosition(int(std::min<qsizetype>(5, edit.document()->characterCount() - 1)),
                      QTextCursor::KeepAnchor);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        c.mergeCharFormat(bold);
        break;
    }
    case 10:
        edit.setCaret(rng.bounded(3) == 0 ? edit.length() : randomPosition());
        break;
    case 11: {
        // Replace-all's way: a few ranges far apart in one edit block, left to right.
        const int characters = edit.document()->characterCount() - 1;
        const int length = int(rng.bounded(3));
        const QString replacement = texts[rng.bounded(int(texts.size()))];
        // How far each replacement moves the ranges behind it, in document positions, where CR LF
        // counts as one; leaving out the \n allows for that. "x\r\ny" has size 4 and one \n, so it
        // takes 3 positions, and over a length of 1 the shift is 2.
        const int shift = int(replacement.size() - replacement.count(u'\n')) - length;
        QList<qsizetype> positions;
        // Draws up to four ranges in the old text. The step of at least length + 1 keeps them from
        // touching, the condition keeps them inside the text, and max keeps the random bound above
        // zero for short texts. Each position is stored as it will be once the ranges before it
        // are replaced: with a shift of 2, ranges at 0 and 5 become 0 and 7.
        for (int at = int(rng.bounded(4)); at + length <= characters && positions.size() < 4;
             at += length + 1 + int(rng.bounded(std::max(1, characters / 3))))
            positions.append(at + positions.size() * shift);
        if (!positions.isEmpty())
            edit.replaceEach(positions, length, replacement);
        break;
    }
    default:
        if (rng.bounded(10) == 0)
            edit.setText(rng.bounded(2) ? u"new text\r\nof two lines"_qs : QString());
        else
            edit.setCaret(randomPosition());
        break;
    }
    return kind;
}

// Takes the journals left in folder and restores the first into a new editor.
struct Restored
{
    QString text;
    qsizetype caret = -1;
    QString name;
    bool modified = false;
};

// Demands exactly one journal. qFatal stops the program because the plain return in QVERIFY does
// not fit a function with a result. The editor's state is copied out before the editor goes.
Restored restoreLeft(const QString& folder)
{
    std::vector<LeftJournal> left = takeLeftJournals(folder);
    if (left.size() != 1)
        qFatal("%d journals left", int(left.size()));
    RichEdit edit;
    restoreJournal(edit, left[0].contents, left[0].lock->basePath());
    return {edit.text(), edit.selStart(), left[0].contents.fileName, edit.isModified()};
}

} // namespace

void TestCrashJournal::init()
{
    QVERIFY(m_dir.isValid());
    // Qt Test calls init before each test function and each data row, so a journal left by one row
    // is not counted by the next.
    QDir(recovery()).removeRecursively();
}

// Keeps a second copy of the text that learns of changes only through the edited signal. A change
// that is missed, or reported with a wrong position or count, makes the copy differ from the
// editor.
void TestCrashJournal::everyChangeIsReported()
{
    RichEdit edit;
    edit.setText(u"one\r\ntwo\r\n\r\nthree"_qs);
    edit.setReportsEdits(true);
    QString shadow = edit.text();
    bool fits = true;
    // Characters inserted in the current step, over all its signals. Kind 11 replaces at most four
    // ranges and the longest replacement has 10 characters, so its limit is 40; reporting the
    // whole stretch between the ranges could exceed that.
    qsizetype reported = 0;
    connect(&edit, &RichEdit::edited, &edit,
            [&](qsizetype position, qsizetype removed, const QString& inserted) {
                fits = fits && applyJournalEdit(shadow, {position, removed, inserted});
                reported += inserted.size();
            });
    QRandomGenerator rng(11);
    for (int step = 0; step < 1500; ++step) {
        const QString before = edit.text();
        reported = 0;
        const int kind = randomChange(edit, rng);
        const QString where =
            u"step %1, change of kind %2 on \"%3\""_qs.arg(step).arg(kind).arg(before);
        QVERIFY2(fits, qPrintable(where));
        // Ranges far apart are reported each alone, not as the stretch between them.
        if (kind == 11)
            QVERIFY2(reported <= 4 * 10, qPrintable(where));
        QVERIFY2(shadow == edit.text(), qPrintable(where + u" gave \""_qs + edit.text() +
                                                   u"\", reported \""_qs + shadow + u'"'));
    }
}

void TestCrashJournal::leftJournalRestoresTheDocument_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("changes");
    QTest::newRow("typed into an empty document") << u"empty"_qs << 400;
    QTest::newRow("changes to a file's text") << u"file"_qs << 400;
    QTest::newRow("file changed on disk before the first change") << u"changed"_qs << 100;
    QTest::newRow("long session, compacted") << u"long"_qs << 0;
}

void TestCrashJournal::leftJournalRestoresTheDocument()
{
    QFETCH(QString, start);
    QFETCH(int, changes);
    const QString path = file(u"doc.txt"_qs);
    writeFileBytes(path, "first line\r\n\x82\xa0\x82\xa2\r\nlast");
    // Captured by reference: the journal gets the name through the lambda, so assigning path below
    // is enough to change what it records.
    QString name = u"Undef"_qs;
    RichEdit edit;
    auto* journal = new CrashJournal(
        edit, recovery(), [&] { return name; }, &edit);
    if (start != u"empty") {
        // Load first, then startClean: loading itself changes the text, and startClean makes the
        // loaded file the state from which later changes count.
        loadDocumentFile(edit, path);
        name = path;
        journal->startClean(path);
    }
    if (start == u"changed")
        writeFileBytes(path, "changed by another program");
    QRandomGenerator rng(5);
    for (int i = 0; i < changes; ++i)
        randomChange(edit, rng);
    if (start == u"long") {
        // Far more than the journal is allowed to grow to before it is compacted.
        for (int i = 0; i < 6000; ++i) {
            edit.setCaret(edit.length() / 2);
            // Each round inserts five lines of 58 characters plus CR LF, 300 in all, which makes
            // 1.8 million over the loop.
            edit.replaceSelection((QString(58, QChar(u'あ' + i % 50)) + u"\r\n"_qs).repeated(5));
            if (i % 2)
                QTest::keyClick(&edit, Qt::Key_Backspace);
        }
    }
    // A base found changed is replaced by the text, which the writer asks the window for.
    journal->waitUntilWritten();
    // The writer's request for the text is answered on this thread, and only when its events are
    // processed. The first wait lets the request arise, this line answers it, and the second wait
    // lets the answer reach the disk.
    QCoreApplication::processEvents();
    journal->waitUntilWritten();
    const QString journalFile = journal->journalPath();
    QVERIFY(QFileInfo::exists(journalFile));
    // The limit is three times the text at two bytes a character, plus 1 MiB, so it follows the
    // text's size and not the number of changes.
    if (start == u"long")
        QVERIFY(QFileInfo(journalFile).size() < 3 * edit.text().size() * 2 + (1 << 20));
    // Still held by this run.
    QVERIFY(takeLeftJournals(recovery()).empty());
    const QString text = edit.text();
    const qsizetype caret = edit.selStart();
    delete journal; // the run ends without a confirmed quit

    const Restored r = restoreLeft(recovery());
    QCOMPARE(r.text, text);
    QCOMPARE(r.caret, caret);
    QCOMPARE(r.name, name);
    QVERIFY(r.modified);
}

// A write of the document over the file the journal refers to, and the run ends before the
// journal starts over: the changes since go on the written file.
void TestCrashJournal::writeOverTheBaseKeepsTheJournalUsable()
{
    const QString path = file(u"doc.txt"_qs);
    writeFileBytes(path, "original\r\ntext");
    RichEdit edit;
    auto* journal = new CrashJournal(
        edit, recovery(), [&] { return path; }, &edit);
    loadDocumentFile(edit, path);
    journal->startClean(path);
    QTest::keyClicks(&edit, "typed ");
    // No startClean follows this write, so the journal still counts from the original text while
    // path now begins with "typed original". A restore that applied the first edit to the new file
    // would put "typed " there twice.
    writeEditorDocument(edit, path, DocumentWrite::Copy);
    edit.setCaret(edit.length());
    QTest::keyClicks(&edit, " more");
    journal->waitUntilWritten();
    const QString text = edit.text();
    delete journal;
    QCOMPARE(restoreLeft(recovery()).text, text);
}

// The starting text can come from the file or from the journal's base copy. First only the file is
// changed and the copy must serve; then the copy is removed too, and the restore must throw
// instead of applying changes to a text they do not fit.
void TestCrashJournal::changedBaseFileIsReported()
{
    const QString path = file(u"doc.txt"_qs);
    writeFileBytes(path, "original");
    {
        // The journal is a child of the editor, so the end of this block destroys both and leaves
        // the journal on disk.
        RichEdit edit;
        auto* journal = new CrashJournal(
            edit, recovery(), [&] { return path; }, &edit);
        loadDocumentFile(edit, path);
        journal->startClean(path);
        QTest::keyClicks(&edit, "typed");
        journal->waitUntilWritten();
    }
    writeFileBytes(path, "overwritten by someone else");
    std::vector<LeftJournal> left = takeLeftJournals(recovery());
    QCOMPARE(left.size(), size_t(1));
    // The journal's copy of the file still holds what the changes start from.
    {
        RichEdit edit;
        restoreJournal(edit, left[0].contents, left[0].lock->basePath());
        QCOMPARE(edit.text(), u"typedoriginal"_qs);
    }
    QVERIFY(QFile::remove(left[0].lock->basePath()));
    RichEdit edit;
    try {
        restoreJournal(edit, left[0].contents, left[0].lock->basePath());
        QFAIL("restored onto a changed file");
    } catch (const PlatformError& e) {
        QCOMPARE(e.message(),
                 path + u" が変更されているため、保存されていない変更を復元できません"_qs);
    }
}

// Two live editors share one recovery folder. While both run, neither journal may be taken. Once
// the second is gone, only its journal may be, which restoreLeft checks by insisting on exactly
// one.
void TestCrashJournal::runningInstancesKeepTheirJournals()
{
    auto first = std::make_unique<RichEdit>();
    auto second = std::make_unique<RichEdit>();
    new CrashJournal(
        *first, recovery(), [] { return u"Undef"_qs; }, first.get());
    auto* secondJournal = new CrashJournal(
        *second, recovery(), [] { return u"/x/second.txt"_qs; }, second.get());
    QTest::keyClicks(first.get(), "first instance");
    QTest::keyClicks(second.get(), "second instance");
    secondJournal->waitUntilWritten();
    CrashJournal::of(*first)->waitUntilWritten();
    QCOMPARE(journalIds(recovery()).size(), qsizetype(2));
    QVERIFY(takeLeftJournals(recovery()).empty());

    second.reset(); // this one ends without a confirmed quit
    const Restored r = restoreLeft(recovery());
    QCOMPARE(r.text, u"second instance"_qs);
    QCOMPARE(r.name, u"/x/second.txt"_qs);
}

// Follows the recovery folder through the journal's states: it appears with the first change and
// not on construction, goes at startClean and comes back with the next change. After discard, a
// further change must not bring it back.
void TestCrashJournal::cleanStatesRemoveTheJournal()
{
    RichEdit edit;
    auto* journal = new CrashJournal(
        edit, recovery(), [] { return u"Undef"_qs; }, &edit);
    QVERIFY(!QFileInfo::exists(recovery()));
    QTest::keyClicks(&edit, "abc");
    journal->waitUntilWritten();
    QCOMPARE(folderEntries(recovery()).size(), qsizetype(2)); // the journal and its lock
    journal->startClean();
    QVERIFY(!QFileInfo::exists(recovery()));
    QTest::keyClicks(&edit, "def");
    journal->waitUntilWritten();
    QVERIFY(QFileInfo::exists(journal->journalPath()));
    journal->discard();
    QVERIFY(!QFileInfo::exists(recovery()));
    QTest::keyClicks(&edit, "ghi");
    QVERIFY(!QFileInfo::exists(recovery()));
}

void TestCrashJournal::othersJournalsAreNeverOffered_data()
{
    QTest::addColumn<QString>("planted");
    QTest::addColumn<bool>("offered");
    QTest::newRow("the user's own journal") << u"nothing"_qs << true;
    QTest::newRow("journal of another user") << u"journal owner"_qs << false;
    QTest::newRow("base copy of another user") << u"base owner"_qs << true;
    QTest::newRow("folder of another user") << u"folder owner"_qs << false;
    QTest::newRow("journal through a symlink") << u"journal link"_qs << false;
    QTest::newRow("lock through a symlink") << u"lock link"_qs << false;
    QTest::newRow("folder through a symlink") << u"folder link"_qs << false;
}

// Only the user's own journals come back, and nothing in the recovery folder is opened
// through a symlink: a planted journal would otherwise be restored, and saved over the file
// it names.
void TestCrashJournal::othersJournalsAreNeverOffered()
{
    QFETCH(QString, planted);
    QFETCH(bool, offered);
    if (planted.endsWith(u"owner") && ::geteuid() != 0)
        SKIP_WITHOUT("giving a file to another user needs root");
    const QString path = file(u"doc.txt"_qs);
    writeFileBytes(path, "the file's text");
    {
        RichEdit edit;
        auto* journal = new CrashJournal(
            edit, recovery(), [&] { return path; }, &edit);
        loadDocumentFile(edit, path);
        journal->startClean(path);
        QTest::keyClicks(&edit, "typed ");
        journal->waitUntilWritten();
    }
    // Only its owner may enter the folder: the journals hold the user's text.
    QCOMPARE(QFileInfo(recovery()).permissions() & 0x0077, QFileDevice::Permissions());
    writeFileBytes(path, "changed since"); // a restore then needs the base copy
    const QString id = journalIds(recovery()).value(0);
    QVERIFY(!id.isEmpty());
    const QString journalPath = recovery() + id + u".journal"_qs;
    const QString lockPath = recovery() + id + u".lock"_qs;
    const auto giveAway = [](const QString& p) {
        return ::chown(QFile::encodeName(p).constData(), 4242, 4242) == 0;
    };
    // Moves the file aside and puts a link to it in its old place. The content reached through the
    // path stays the same, so only the link can be the reason for a refusal.
    const auto moveBehindLink = [](const QString& p) {
        const QString elsewhere = p + u".elsewhere"_qs;
        return QFile::rename(p, elsewhere) && QFile::link(elsewhere, p);
    };
    QString folder = recovery();
    if (planted == u"journal owner") {
        QVERIFY(giveAway(journalPath));
    } else if (planted == u"base owner") {
        QVERIFY(giveAway(recovery() + id + u".base"_qs));
    } else if (planted == u"folder owner") {
        QVERIFY(giveAway(recovery()));
    } else if (planted == u"journal link") {
        QVERIFY(moveBehindLink(journalPath));
    } else if (planted == u"lock link") {
        QVERIFY(moveBehindLink(lockPath));
    } else if (planted == u"folder link") {
        QVERIFY(QFile::rename(recovery(), file(u"planted"_qs)));
        // The link's name comes from file because recovery ends in a slash, which a new link's
        // name cannot have.
        QVERIFY(QFile::link(file(u"planted"_qs), file(u"recovery"_qs)));
    }
    const QByteArray lockBefore = readFileBytes(lockPath);

    std::vector<LeftJournal> left = takeLeftJournals(folder);
    if (planted == u"base owner") {
        // Offered, yet the restore takes nothing from the planted copy.
        QCOMPARE(left.size(), size_t(1));
        // The document was overwritten above and the only copy now belongs to user 4242, so no
        // usable text is left to apply the changes to.
        RichEdit edit;
        QVERIFY_THROWS_EXCEPTION(PlatformError, restoreJournal(edit, left[0].contents,
                                                               left[0].lock->basePath()));
        return;
    }
    QCOMPARE(left.size(), size_t(offered ? 1 : 0));
    if (offered) {
        RichEdit edit;
        restoreJournal(edit, left[0].contents, left[0].lock->basePath());
        QCOMPARE(edit.text(), u"typed the file's text"_qs);
    }
    // Nothing planted was removed or written through.
    QVERIFY(QFileInfo(journalPath).exists());
    QCOMPARE(readFileBytes(lockPath), lockBefore);
}

void TestCrashJournal::rebuiltTextIsTheEditorsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("LF") << u"一\n二\n"_qs;
    QTest::newRow("CR LF and lone CR") << u"一\r\n二\r三\r\r\n"_qs;
    QTest::newRow("paragraph separator") << u"一\u2029二"_qs;
    QTest::newRow("line separator stays") << u"一\u2028二\n"_qs;
    // Qt marks the start and end of frames inside a QTextDocument with these two code points, so
    // plain text holding them is a special case.
    QTest::newRow("frame marks") << u"一\uFDD0二\uFDD1"_qs;
    QTest::newRow("no break") << u"一二三"_qs;
}

// A text rebuilt off the editor has the form the editor gives it, so that positions of the
// journal's changes mean the same in both.
void TestCrashJournal::rebuiltTextIsTheEditorsText()
{
    QFETCH(QString, text);
    RichEdit edit;
    edit.setText(text);
    QCOMPARE(editorForm(text), edit.text());
}

QTEST_MAIN(TestCrashJournal)
#include "tst_crash_journal.moc"
