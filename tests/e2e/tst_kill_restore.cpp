#include "NeededTool.h"
#include "TestFiles.h"
#include "XSession.h"

#include "core/ProgramFolder.h"
#include "document/JournalEdits.h"
#include "document/JournalFormat.h"
#include "platform/Cp932.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

// The crash journal as a user meets it: Japanese typed through a real input method into the
// real program, the program killed (or its window closed by the window manager and the quit
// confirmed), started again, はい answered to its question, and the document back as it was,
// to the character and the caret.
class TestKillRestore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void typedTextComesBackAfterAKill();
    void typedTextComesBackAfterAQuit();

private:
    // Waits until the journal on disk holds text with the caret after beforeCaret, kills the
    // program, starts it again, answers はい and checks that the editor holds text with the
    // caret there, and that the file is untouched. Fails the running test otherwise.
    void killAndRestore(XSession& session, const QString& file, const QString& text,
                        const QString& beforeCaret);
};

namespace {

constexpr int kTextEditX = 200, kTextEditY = 150;

// A CP932 file, with characters where CP932 parts from the JIS reading of Shift_JIS (～ is
// U+FF5E there, not U+301C; ① is an NEC addition): a base decoded the wrong way shows.
const QByteArray kFileBytes = "\x8c\xe1\x94\x79\x82\xcd\x94\x4c\x82\xc5\x82\xa0\x82\xe9\x81\x42\r\n" // 吾輩は猫である。
                              "\x96\xbc\x91\x4f\x82\xcd\x82\xdc\x82\xbe\x96\xb3\x82\xa2\x81\x42\r\n" // 名前はまだ無い。
                              "\x81\x60\x87\x40\r\n";                                                 // ～①

// The file's text as the editor holds it.
const QString kFileText = QStringLiteral("吾輩は猫である。\n名前はまだ無い。\n～①\n");

QString crlf(QString text)
{
    return text.replace(u'\n', QStringLiteral("\r\n"));
}

// What the journal in folder holds on disk now, as the text of the file with every change
// applied, and the caret (both in journal positions, a line break as "\r\n"); or why not.
struct Journalled
{
    QString text;
    qsizetype caret = -1;
    QString problem;
};

Journalled journalled(const QString& folder, const QString& baseText)
{
    const QStringList journals = QDir(folder).entryList({QStringLiteral("*.journal")}, QDir::Files);
    if (journals.size() != 1)
        return {{}, -1, QStringLiteral("%1 journals in %2").arg(journals.size()).arg(folder)};
    const std::optional<JournalContents> contents =
        journal::read(readFileBytes(folder + journals.constFirst()));
    if (!contents || !contents->hasBase)
        return {{}, -1, QStringLiteral("no base in the journal yet")};
    Journalled j;
    j.text = contents->fileBase ? baseText : contents->textBase;
    for (const JournalEdit& edit : contents->edits)
        if (!applyJournalEdit(j.text, edit))
            return {{}, -1, QStringLiteral("a change does not fit the base")};
    j.caret = contents->caret;
    return j;
}

// The captions of the visible windows, for a failure's message.
QString captions(XSession& session)
{
    QStringList names;
    for (const QString& window : session.windowsNamed(QStringLiteral(".")))
        names << session.x(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), window}).trimmed();
    return names.join(QStringLiteral(" | "));
}

// Waits, by the clock, for the main window to name the document.
bool showsDocument(XSession& session, const QString& name, int timeoutMs = 30000)
{
    const QString pattern = QStringLiteral("^Korvan - ") + QRegularExpression::escape(name) + u'$';
    return QTest::qWaitFor([&] { return !session.windowsNamed(pattern).isEmpty(); }, timeoutMs);
}

} // namespace

void TestKillRestore::killAndRestore(XSession& session, const QString& file, const QString& text,
                                     const QString& beforeCaret)
{
    // The kill comes once the journal on disk holds all of it, caret included: what a kill
    // a moment earlier may lose is the kill tests' matter, not this one's.
    const QString recovery = session.programFolder() + QStringLiteral("recovery/");
    const Journalled expected{crlf(text), crlf(beforeCaret).size(), {}};
    Journalled onDisk;
    const bool written = QTest::qWaitFor([&] {
        onDisk = journalled(recovery, crlf(kFileText));
        return onDisk.problem.isEmpty() && onDisk.text == expected.text && onDisk.caret == expected.caret;
    }, 60000);
    QVERIFY2(written, qPrintable(QStringLiteral("the journal holds \"%1\" with the caret at %2 (%3), not \"%4\" at %5")
                                     .arg(onDisk.text).arg(onDisk.caret).arg(onDisk.problem, expected.text)
                                     .arg(expected.caret)));
    QVERIFY2(session.killProgram(), "the program did not end at SIGKILL");

    // Started again as a user does, without the file: the question comes before the window.
    QVERIFY2(session.restartProgramAsking(QStringLiteral("^確認$")), "no question at the start after the kill");
    const QString question = session.copyUntil({QStringLiteral("ctrl+c")}, [](const QString& copied) {
        return copied.contains(QStringLiteral("復元しますか?"));
    });
    QVERIFY2(question.contains(QStringLiteral("保存されていない変更が残っています。\n") + file),
             qPrintable(question));
    QVERIFY2(question.contains(QStringLiteral("はい(Y) いいえ(N)")) && question.contains(QStringLiteral("キャンセル")),
             qPrintable(question));
    // Its key for はい, sent without waiting for the question to answer pings: it goes.
    session.x(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+y")});
    QVERIFY2(session.waitForMainWindow(), "the main window did not appear after the answer");
    QVERIFY2(showsDocument(session, fileNamePart(file)), qPrintable(captions(session)));
    QVERIFY(session.windowsNamed(QStringLiteral("^確認$")).isEmpty());

    // Where the caret is: what a selection from it to the start of the document copies.
    // Nothing is clicked first, so the caret stays where the restore put it.
    const QString copiedBefore = session.copyUntil(
        {QStringLiteral("shift+ctrl+Home"), QStringLiteral("ctrl+c")},
        [&](const QString& copied) { return copied == beforeCaret; }, 30000);
    QCOMPARE(copiedBefore, beforeCaret);
    const QString copiedText = session.copyUntil({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")},
                                                 [&](const QString& copied) { return copied == text; }, 30000);
    QCOMPARE(copiedText, text);
    // Nothing was written to the file: the text is back only in the editor, as unsaved.
    QCOMPARE(readFileBytes(file), kFileBytes);
}

void TestKillRestore::typedTextComesBackAfterAKill()
{
    const QString missing = XSession::missingInputMethod(XSession::InputMethod::Fcitx);
    if (!missing.isEmpty())
        SKIP_WITHOUT(qPrintable(QStringLiteral("input method not installed; missing Debian packages: ") + missing));
    if (!XSession::missingWindowManager().isEmpty())
        SKIP_WITHOUT("window manager not installed; missing Debian package: openbox");
    auto session = std::make_unique<XSession>();
    QVERIFY2(session->startServer(), "Xvfb did not start");
    QVERIFY2(session->startWindowManager(), "openbox did not start");
    QVERIFY2(session->startInputMethod(XSession::InputMethod::Fcitx), "the input method did not start");
    const QString folder = session->programFolder();
    const QString file = folder + QStringLiteral("kill.txt");
    writeFileBytes(file, kFileBytes);
    QVERIFY2(session->startProgram({file}), "the program's window did not appear");
    QVERIFY2(showsDocument(*session, QStringLiteral("kill.txt")), qPrintable(captions(*session)));

    // After "名前": composed, converted with Space and committed with Enter; a plain Enter
    // breaks the line; "かな" committed as kana.
    session->click(kTextEditX, kTextEditY);
    session->key(QStringLiteral("ctrl+Home"));
    session->key(QStringLiteral("Down"));
    session->key(QStringLiteral("Right"));
    session->key(QStringLiteral("Right"));
    QVERIFY2(session->waitForJapaneseInput(), "the input method did not take the text editor");
    session->type(QStringLiteral("nihongo"));
    session->key(QStringLiteral("space"));
    session->key(QStringLiteral("Return"));
    session->key(QStringLiteral("Return"));
    session->type(QStringLiteral("kana"));
    session->key(QStringLiteral("Return"));

    const QString typed = QStringLiteral("吾輩は猫である。\n名前日本語\nかなはまだ無い。\n～①\n");
    killAndRestore(*session, file, typed, QStringLiteral("吾輩は猫である。\n名前日本語\nかな"));
    if (QTest::currentTestFailed())
        return;

    // The restored document is journalled on: typed after the restore, it comes back from a
    // second kill too. A key that moves the caret ends the selection first.
    session->key(QStringLiteral("ctrl+End"));
    QVERIFY2(session->waitForJapaneseInput(), "the input method did not take the text editor");
    session->type(QStringLiteral("nihongo"));
    session->key(QStringLiteral("space"));
    session->key(QStringLiteral("Return"));
    const QString typedAgain = typed + QStringLiteral("日本語");
    killAndRestore(*session, file, typedAgain, typedAgain);
    if (QTest::currentTestFailed())
        return;

    // Nothing of the session is left: the program, the bus, the input method, their folders.
    const std::vector<qint64> groups = session->serviceGroups();
    QVERIFY(groups.size() >= 3);
    // What still runs in the services' process groups; a zombie has ended and waits only for
    // the system to reap it.
    const auto running = [&] {
        QStringList left;
        for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
            if (pid.toInt() <= 0 || !stat.open(QIODevice::ReadOnly))
                continue;
            // "pid (comm) state ppid pgrp ...": comm may hold spaces and parentheses.
            const QByteArray line = stat.readAll();
            const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 2 && fields[0] != "Z" &&
                std::find(groups.begin(), groups.end(), fields[2].toLongLong()) != groups.end())
                left << QString::fromUtf8(line.left(line.lastIndexOf(')') + 1));
        }
        return left;
    };
    const QString home = session->homeFolder();
    session.reset();
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(!home.isEmpty() && !QFileInfo::exists(home));
    QStringList left;
    const bool stopped = QTest::qWaitFor([&] { return (left = running()).isEmpty(); }, 30000);
    QVERIFY2(stopped, qPrintable(left.join(QStringLiteral(", "))));
}

// Closed with the window manager's close request (Alt+F4 in openbox), the only question is
// the quit question; はい ends the program without saving, and the next start gives the text
// back, saying it was left at a quit. Ctrl+S then writes it.
void TestKillRestore::typedTextComesBackAfterAQuit()
{
    const QString missing = XSession::missingInputMethod(XSession::InputMethod::Fcitx);
    if (!missing.isEmpty())
        SKIP_WITHOUT(qPrintable(QStringLiteral("input method not installed; missing Debian packages: ") + missing));
    if (!XSession::missingWindowManager().isEmpty())
        SKIP_WITHOUT("window manager not installed; missing Debian package: openbox");
    XSession session;
    QVERIFY2(session.startServer(), "Xvfb did not start");
    QVERIFY2(session.startWindowManager(), "openbox did not start");
    QVERIFY2(session.startInputMethod(XSession::InputMethod::Fcitx), "the input method did not start");
    const QString folder = session.programFolder();
    const QString file = folder + QStringLiteral("quit.txt");
    writeFileBytes(file, kFileBytes);
    QVERIFY2(session.startProgram({file}), "the program's window did not appear");
    QVERIFY2(showsDocument(session, QStringLiteral("quit.txt")), qPrintable(captions(session)));

    session.click(kTextEditX, kTextEditY);
    session.key(QStringLiteral("ctrl+End"));
    QVERIFY2(session.waitForJapaneseInput(), "the input method did not take the text editor");
    session.type(QStringLiteral("daijinabunshou"));
    session.key(QStringLiteral("space"));
    session.key(QStringLiteral("Return"));
    // Whatever the conversion made of it: the text the editor holds is what must come back.
    QString typed;
    const bool committed = QTest::qWaitFor([&] {
        typed = session.copyUntil({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")},
                                  [](const QString& copied) { return copied != kFileText; }, 2000);
        return typed.startsWith(kFileText) && typed.size() > kFileText.size() &&
               !typed.contains(QStringLiteral("daiji"));
    }, 30000);
    QVERIFY2(committed, qPrintable(typed));

    // At once, without waiting for the journal: the quit itself puts it on disk.
    session.key(QStringLiteral("alt+F4"));
    QVERIFY2(!session.waitForWindow(QStringLiteral("^確認$")).isEmpty(), "no quit question");
    const QString quitQuestion = session.copyUntil({QStringLiteral("ctrl+c")}, [](const QString& copied) {
        return copied.contains(QStringLiteral("終了します。"));
    });
    QVERIFY2(quitQuestion.contains(QStringLiteral("終了します。")) &&
                 !quitQuestion.contains(QStringLiteral("保存しますか")),
             qPrintable(quitQuestion));
    session.x(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+y")});
    QVERIFY2(session.waitForProgramExit(), "the program did not end after はい");
    QCOMPARE(readFileBytes(file), kFileBytes);
    const Journalled onDisk = journalled(folder + QStringLiteral("recovery/"), crlf(kFileText));
    QVERIFY2(onDisk.problem.isEmpty(), qPrintable(onDisk.problem));
    QCOMPARE(onDisk.text, crlf(typed));

    QVERIFY2(session.restartProgramAsking(QStringLiteral("^確認$")), "no question at the start after the quit");
    const QString question = session.copyUntil({QStringLiteral("ctrl+c")}, [](const QString& copied) {
        return copied.contains(QStringLiteral("復元しますか?"));
    });
    QVERIFY2(question.contains(QStringLiteral("保存されていない変更が残っています。\n") + file) &&
                 question.contains(QStringLiteral("終了したときに保存されていなかった変更です。")),
             qPrintable(question));
    session.x(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+y")});
    QVERIFY2(session.waitForMainWindow(), "the main window did not appear after the answer");
    QVERIFY2(showsDocument(session, QStringLiteral("quit.txt")), qPrintable(captions(session)));
    const QString restored = session.copyUntil({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")},
                                               [&](const QString& copied) { return copied == typed; }, 30000);
    QCOMPARE(restored, typed);
    QCOMPARE(readFileBytes(file), kFileBytes);

    // Ctrl+S saves it as 保存 does: CP932, CR LF, and the journal is done with.
    session.key(QStringLiteral("ctrl+s"));
    const QByteArray expected = Cp932::encode(crlf(typed)).bytes;
    QVERIFY(QTest::qWaitFor([&] { return readFileBytes(file) == expected; }, 30000));
    QVERIFY(QTest::qWaitFor([&] {
        return QDir(folder + QStringLiteral("recovery/")).entryList({QStringLiteral("*.journal")}, QDir::Files).isEmpty();
    }, 30000));
}

QTEST_GUILESS_MAIN(TestKillRestore)
#include "tst_kill_restore.moc"
