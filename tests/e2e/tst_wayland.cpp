#include "NeededTool.h"
#include "WaylandSession.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QTest>

#include <cerrno>
#include <csignal>

// The built program running natively under a real Wayland compositor, as a user of a GNOME or
// KDE session on Debian 12 runs it.
class TestWayland : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void typeAndRunACommand();
    void quitKeepsPositionsAndWritesSizes();
    void viewerSizeKeptItsPlaceNot();
    void searchWindowPlaceKept();
    void japaneseThroughFcitx5();
    void inputMethodNoticeWithoutQtImModule();
    void nothingLeftBehind();

private:
    std::unique_ptr<WaylandSession> start(const QByteArray& settings = {});
};

namespace {

auto is(const QString& expected)
{
    return [expected](const QString& text) { return text == expected; };
}

// Another Tab would be typed into the text; Shift+Tab, which carries no text, moves on.
const QString kNextEditor = QStringLiteral("ISO_Left_Tab");

QByteArray settingsLines(const QList<std::pair<const char*, int>>& keys)
{
    QByteArray text = "[Application]\r\n";
    for (const auto& [key, value] : keys)
        text += QByteArray(key) + '=' + QByteArray::number(value) + "\r\n";
    return text;
}

int settingOf(const QByteArray& file, const char* key)
{
    for (const QByteArray& line : file.split('\n'))
        if (line.startsWith(QByteArray(key) + '='))
            return line.mid(qstrlen(key) + 1).trimmed().toInt();
    return -1;
}

// Answers the quit question with its default button, "はい".
bool quit(WaylandSession& session, const WaylandSession::Window& main)
{
    if (!session.sway(QStringLiteral("[con_id=%1] kill").arg(main.id)))
        return false;
    // Its "はい" takes the Enter once it has the keyboard.
    const WaylandSession::Window question = session.waitForFocus(QStringLiteral("^確認$"));
    if (question.id == 0)
        return false;
    session.key(QStringLiteral("Return"));
    return session.waitForProgramExit();
}

} // namespace

void TestWayland::init()
{
    const QString missing = WaylandSession::missingPackages();
    if (!missing.isEmpty())
        SKIP_WITHOUT(qPrintable(
            QStringLiteral("no Wayland test desktop; missing Debian packages: ") + missing));
}

std::unique_ptr<WaylandSession> TestWayland::start(const QByteArray& settings)
{
    auto session = std::make_unique<WaylandSession>();
    if (!session->startCompositor()) {
        QTest::qFail("sway did not start", __FILE__, __LINE__);
        return nullptr;
    }
    if (!settings.isEmpty() && !session->writeFile(QStringLiteral("korvan.ini"), settings)) {
        QTest::qFail("the settings file could not be written", __FILE__, __LINE__);
        return nullptr;
    }
    return session;
}

void TestWayland::typeAndRunACommand()
{
    std::unique_ptr<WaylandSession> session = start();
    QVERIFY(session);
    QVERIFY2(session->startProgram(), "the program's window did not appear");
    // The new window has the keyboard, its text editor the focus.
    QVERIFY2(session->waitForFocus(QStringLiteral("^Korvan - ")).id != 0,
             "the window did not take the keyboard");
    session->type(QStringLiteral("first line"));
    session->key(QStringLiteral("Return"));
    session->type(QStringLiteral("second line"));
    QCOMPARE(session->copyAllUntil(is(QStringLiteral("first line\nsecond line"))),
             QStringLiteral("first line\nsecond line"));
    session->key(kNextEditor);
    session->type(QStringLiteral("count_all_lines>>"));
    QCOMPARE(session->copyAllUntil(is(QStringLiteral("count_all_lines>>"))),
             QStringLiteral("count_all_lines>>"));
    session->key(QStringLiteral("End"));
    session->key(QStringLiteral("Return"));
    // The count, its line break and the Enter key's own.
    QCOMPARE(session->copyAllUntil(is(QStringLiteral("2\n\n"))), QStringLiteral("2\n\n"));
}

// A Wayland client can neither learn nor choose where its windows are: quitting keeps the
// stored places and writes the sizes.
void TestWayland::quitKeepsPositionsAndWritesSizes()
{
    std::unique_ptr<WaylandSession> session =
        start(settingsLines({{"Top", 100}, {"Left", 120}, {"Width", 600}, {"Height", 500}}));
    QVERIFY(session);
    QVERIFY2(session->startProgram(), "the program's window did not appear");
    WaylandSession::Window main = session->waitForWindow(QStringLiteral("^Korvan - "));
    QCOMPARE(main.content.size(), QSize(600, 500));

    QVERIFY(session->sway(
        QStringLiteral("[con_id=%1] resize set width 700 px height 550 px").arg(main.id)));
    QTRY_VERIFY_WITH_TIMEOUT(
        (main = session->waitForWindow(QStringLiteral("^Korvan - "))).content.size() !=
            QSize(600, 500),
        10000);
    // Moved too, as a user drags it: nothing of that can reach the program.
    QVERIFY(session->sway(QStringLiteral("[con_id=%1] move position 10 20").arg(main.id)));
    main = session->waitForWindow(QStringLiteral("^Korvan - "));
    QVERIFY(quit(*session, main));

    const QByteArray written = session->readFile(QStringLiteral("korvan.ini"));
    QCOMPARE(settingOf(written, "Top"), 100);
    QCOMPARE(settingOf(written, "Left"), 120);
    QCOMPARE(settingOf(written, "Width"), main.content.width());
    QCOMPARE(settingOf(written, "Height"), main.content.height());
}

void TestWayland::viewerSizeKeptItsPlaceNot()
{
    std::unique_ptr<WaylandSession> session = start(settingsLines(
        {{"NewFormTop", 41}, {"NewFormLeft", 42}, {"NewFormWidth", 320}, {"NewFormHeight", 240}}));
    QVERIFY(session);
    QVERIFY2(session->startProgram(), "the program's window did not appear");
    // Typed before the window has the keyboard, the text would go nowhere.
    const WaylandSession::Window main = session->waitForFocus(QStringLiteral("^Korvan - "));
    QVERIFY2(main.id != 0, "the window did not take the keyboard");
    session->type(QStringLiteral("shown in a viewer"));
    session->key(QStringLiteral("ctrl+a"));
    session->key(QStringLiteral("ctrl+c"));
    session->key(kNextEditor);
    session->type(QStringLiteral("scan=clp>new>>"));
    session->key(QStringLiteral("End"));
    session->key(QStringLiteral("Return"));
    WaylandSession::Window viewer = session->waitForWindow(QStringLiteral("^Krvan$"));
    QVERIFY2(viewer.id != 0, "no viewer opened");
    QCOMPARE(viewer.content.size(), QSize(320, 240));
    // The viewer takes the keyboard: its text is the clipboard's.
    QVERIFY2(session->waitForFocus(QStringLiteral("^Krvan$")).id == viewer.id,
             "the viewer did not take the keyboard");
    QCOMPARE(session->copyAllUntil(is(QStringLiteral("shown in a viewer"))),
             QStringLiteral("shown in a viewer"));

    QVERIFY(session->sway(
        QStringLiteral("[con_id=%1] resize set width 400 px height 300 px").arg(viewer.id)));
    QTRY_VERIFY_WITH_TIMEOUT(
        (viewer = session->waitForWindow(QStringLiteral("^Krvan$"))).content.size() !=
            QSize(320, 240),
        10000);
    QVERIFY(session->sway(QStringLiteral("[con_id=%1] kill").arg(viewer.id)));
    QTRY_VERIFY_WITH_TIMEOUT(session->waitForWindow(QStringLiteral("^Krvan$"), 0).id == 0, 10000);
    QVERIFY(quit(*session, main));

    const QByteArray written = session->readFile(QStringLiteral("korvan.ini"));
    QCOMPARE(settingOf(written, "NewFormTop"), 41);
    QCOMPARE(settingOf(written, "NewFormLeft"), 42);
    QCOMPARE(settingOf(written, "NewFormWidth"), viewer.content.width());
    QCOMPARE(settingOf(written, "NewFormHeight"), viewer.content.height());
}

void TestWayland::searchWindowPlaceKept()
{
    std::unique_ptr<WaylandSession> session =
        start(settingsLines({{"SearchFormTop", 31}, {"SearchFormLeft", 32}}));
    QVERIFY(session);
    QVERIFY2(session->startProgram(), "the program's window did not appear");
    // Ctrl+F acts as the toolbar's 検索 button; the keys go where the keyboard is, so the
    // main window must hold it first.
    const WaylandSession::Window main = session->waitForFocus(QStringLiteral("^Korvan - "));
    QVERIFY2(main.id != 0, "the main window did not take the keyboard");
    session->key(QStringLiteral("ctrl+f"));
    WaylandSession::Window search = session->waitForWindow(QStringLiteral("^Korvan Search$"));
    QVERIFY2(search.id != 0, "the search window did not open");
    // Its search field takes what is typed.
    QVERIFY(session->click(search.content.topLeft() + QPoint(160, 40)));
    session->type(QStringLiteral("needle"));
    QCOMPARE(session->copyAllUntil(is(QStringLiteral("needle"))), QStringLiteral("needle"));
    QVERIFY(session->sway(QStringLiteral("[con_id=%1] move position 500 400").arg(search.id)));
    QVERIFY(session->sway(QStringLiteral("[con_id=%1] kill").arg(search.id)));
    QTRY_VERIFY_WITH_TIMEOUT(session->waitForWindow(QStringLiteral("^Korvan Search$"), 0).id == 0,
                             10000);
    QVERIFY(quit(*session, main));

    const QByteArray written = session->readFile(QStringLiteral("korvan.ini"));
    QCOMPARE(settingOf(written, "SearchFormTop"), 31);
    QCOMPARE(settingOf(written, "SearchFormLeft"), 32);
}

void TestWayland::japaneseThroughFcitx5()
{
    const QString missing = WaylandSession::missingInputMethod();
    if (!missing.isEmpty())
        SKIP_WITHOUT(qPrintable(QStringLiteral("fcitx5 not installed; missing Debian packages: ") +
                                missing));
    std::unique_ptr<WaylandSession> session = start();
    QVERIFY(session);
    QVERIFY2(session->startInputMethod(), "fcitx5 did not start");
    session->setProgramVariable(QStringLiteral("QT_IM_MODULE"), QStringLiteral("fcitx"));
    QVERIFY2(session->startProgram(), "the program's window did not appear");
    // No notice about the input method: it works.
    QCOMPARE(session->waitForWindow(QStringLiteral("^Korvan$"), 1000).id, 0);

    // The text editor: converted with Space, committed with Enter.
    QVERIFY2(session->waitForJapaneseInput(), "the input method did not take the text editor");
    session->type(QStringLiteral("nihongo"), {QStringLiteral("space"), QStringLiteral("Return")});
    QCOMPARE(session->copyAllUntil(is(QStringLiteral("日本語"))), QStringLiteral("日本語"));
    // The command editor: the Enter that commits runs nothing.
    session->key(kNextEditor);
    QVERIFY2(session->waitForJapaneseInput(), "the input method did not take the command editor");
    session->type(QStringLiteral("kanji"), {QStringLiteral("Return")});
    QCOMPARE(session->copyAllUntil(is(QStringLiteral("かんじ"))), QStringLiteral("かんじ"));
}

// fcitx5 runs, but nothing tells Qt to use it, and sway's text-input protocol is one Qt 6.4
// lacks: no Japanese would arrive, and the program says what to set.
void TestWayland::inputMethodNoticeWithoutQtImModule()
{
    if (!WaylandSession::missingInputMethod().isEmpty())
        SKIP_WITHOUT("fcitx5 not installed");
    std::unique_ptr<WaylandSession> session = start();
    QVERIFY(session);
    QVERIFY2(session->startInputMethod(), "fcitx5 did not start");
    QVERIFY2(session->startProgram(), "the program's window did not appear");
    QVERIFY(session->waitForWindow(QStringLiteral("^Korvan$")).id != 0);
    const QString notice =
        QStringLiteral("入力メソッド fcitx5 の入力がこのウィンドウに届きません。環境変数 "
                       "QT_IM_MODULE=fcitx を設定してください");
    QString copied;
    for (QDeadlineTimer deadline(10000); !copied.contains(notice) && !deadline.hasExpired();) {
        session->key(QStringLiteral("ctrl+c"));
        copied = session->clipboard();
    }
    QVERIFY2(copied.contains(notice), qPrintable(copied));
    session->key(QStringLiteral("Return"));
    QTRY_VERIFY_WITH_TIMEOUT(session->waitForWindow(QStringLiteral("^Korvan$"), 0).id == 0, 10000);
    QVERIFY(session->waitForWindow(QStringLiteral("^Korvan - "), 0).id != 0);
}

// The compositor, the bus, the input method, the program and all they started are gone with
// the session, and so are its folders.
void TestWayland::nothingLeftBehind()
{
    if (!WaylandSession::missingInputMethod().isEmpty())
        SKIP_WITHOUT("fcitx5 not installed");
    std::unique_ptr<WaylandSession> session = start();
    QVERIFY(session);
    QVERIFY(session->startInputMethod());
    QVERIFY2(session->startProgram(), "the program's window did not appear");
    const std::vector<qint64> groups = session->processGroups();
    QCOMPARE(groups.size(), size_t(5)); // sway, its input devices, bus, fcitx5, the program
    const QString root = session->rootFolder();
    QVERIFY(QFileInfo::exists(root));
    session.reset();
    const auto anyLeft = [&] {
        for (const qint64 group : groups)
            if (::kill(pid_t(-group), 0) == 0 || errno != ESRCH)
                return true;
        return false;
    };
    // A killed process stays a zombie until the system reaps it.
    QTRY_VERIFY_WITH_TIMEOUT(!anyLeft(), 10000);
    QVERIFY(!QFileInfo::exists(root));
}

QTEST_GUILESS_MAIN(TestWayland)
#include "tst_wayland.moc"
