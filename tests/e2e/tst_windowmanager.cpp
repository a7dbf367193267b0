/*
 * Drives the built program in an Xvfb server under openbox and checks where its windows stand, how
 * they stack and which bounds reach korvan.ini. Before each test init makes a new session, with
 * the server first and then the window manager; cleanup drops it afterwards. A test hands its
 * settings to start, which writes them before the program runs, then works the windows with mouse
 * clicks and keys and asks for their frames. Tests that check what is stored must go through quit
 * before they read the file again, as only then has the program ended.
 */
#include "NeededTool.h"
#include "XSession.h"

#include <QFile>
#include <QTest>

// The program under a real window manager (openbox), which frames, places and stacks its
// windows as a user's desktop does.
class TestWindowManager : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    // Runs after a failed test as well, so the next init never meets the windows or the settings
    // file of the one before.
    void cleanup() { m_session.reset(); }
    void boundsSurviveRestarts();
    void maximisedMainWindow();
    void stackingAndTheFramesCloseButton();
    void whereMessageBoxesOpen();

private:
    bool start(const QByteArray& settings = {});
    // QVERIFY leaves the function it stands in with a plain return, so the helpers that use it
    // return void; start returns bool and tests its steps with if.
    void openToolWindows();
    void quit();
    QHash<QString, int> storedBounds();
    void closeThroughFrame(const QString& window);
    // The command editor: the bottom 83 pixels of the main window's client area.
    void clickCommandEditor();

    // Set by init and emptied by cleanup; the helpers use it unchecked, so they can be called only
    // from within a test.
    std::unique_ptr<XSession> m_session;
};

namespace {

// Click points in pixels from the top left of the main window's client area. They follow the
// form's layout: a menu or button that moves needs new numbers here. The command editor has only
// an x, because its y depends on the window's height.
constexpr int kCommandEditX = 240;
constexpr int kFileMenuX = 28, kMenuY = 12;
constexpr int kSearchButtonX = 112, kToolBarY = 36;
// Regular expressions whose anchors keep similar captions apart: "^Korvan - " takes the main
// window but neither "Korvan Search" nor "Korvan Print", and a message box captioned just "Korvan"
// needs "^Korvan$".
const QString kMainCaption = QStringLiteral("^Korvan - ");
const QString kSearchCaption = QStringLiteral("^Korvan Search$");
const QString kViewerCaption = QStringLiteral("^Krvan$");
const QString kPrintCaption = QStringLiteral("^Korvan Print$");

} // namespace

void TestWindowManager::init()
{
    const QString missing = XSession::missingWindowManager();
    if (!missing.isEmpty())
        SKIP_WITHOUT(qPrintable(QStringLiteral("no window manager; missing Debian package: ") + missing));
    // openbox needs the server's display to connect to. It runs before any test starts the
    // program, so that the main window is framed and placed from its first appearance.
    m_session = std::make_unique<XSession>();
    QVERIFY2(m_session->startServer(), "Xvfb did not start");
    QVERIFY2(m_session->startWindowManager(), "openbox did not start");
}

bool TestWindowManager::start(const QByteArray& settings)
{
    // The file is closed, and so flushed, at the end of this block, before the program starts and
    // reads it. A short write counts as a failure. With empty settings nothing is written and the
    // program starts on its own defaults.
    if (!settings.isEmpty()) {
        QFile f(m_session->programFolder() + QStringLiteral("korvan.ini"));
        if (!f.open(QIODevice::WriteOnly) || f.write(settings) != settings.size())
            return false;
    }
    return m_session->startProgram();
}

void TestWindowManager::clickCommandEditor()
{
    // 40 pixels up from the bottom is about the middle of the editor at any window height: in a
    // client area 400 high the click lands at y 360, and the editor takes 317 to 399.
    m_session->click(kCommandEditX, m_session->clientBounds(m_session->windowId()).height() - 40);
}

// The close button at the right end of the title bar, as a user clicks it.
void TestWindowManager::closeThroughFrame(const QString& window)
{
    const QRect frame = m_session->frameBounds(window);
    // The height of the title bar: the top of the client area on the screen, cut out of xwininfo's
    // text, less the top of the frame. With the frame at 120 and the client area at 142 it is 22,
    // so both clicks go 11 below the frame's top, and the second goes 11 in from its right edge,
    // where a button about as wide as the bar is high has its middle.
    const int title = m_session->x(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window})
                          .section(QStringLiteral("Absolute upper-left Y:"), 1)
                          .section(u'\n', 0, 0)
                          .trimmed()
                          .toInt() -
                      frame.top();
    // Brought to the front first by its title bar's left end, which no other window covers here.
    m_session->x(QStringLiteral("xdotool"),
                 {QStringLiteral("mousemove"), QString::number(frame.left() + 20),
                  QString::number(frame.top() + title / 2), QStringLiteral("click"), QStringLiteral("1")});
    // Focus shows that the first click has been dealt with. Sent sooner, the second could hit
    // another window still lying over the close button.
    QTRY_COMPARE_WITH_TIMEOUT(m_session->focusedWindow(), window, 10000);
    m_session->x(QStringLiteral("xdotool"),
                 {QStringLiteral("mousemove"), QString::number(frame.right() - title / 2),
                  QString::number(frame.top() + title / 2), QStringLiteral("click"), QStringLiteral("1")});
}

// The search window, a viewer (the memo, by a command) and the print window.
void TestWindowManager::openToolWindows()
{
    m_session->click(kSearchButtonX, kToolBarY);
    QVERIFY(!m_session->waitForWindow(kSearchCaption).isEmpty());
    // The search window has just opened and may hold the keyboard; the click brings it back to the
    // command editor before anything is typed.
    clickCommandEditor();
    m_session->type(QStringLiteral("scan=memo>new>>"));
    m_session->key(QStringLiteral("Return"));
    QVERIFY(!m_session->waitForWindow(kViewerCaption).isEmpty());
    m_session->click(kFileMenuX, kMenuY);
    // Five steps down the opened menu lead to the print entry. An entry added or removed above it
    // changes this count.
    for (int i = 0; i < 5; ++i)
        m_session->key(QStringLiteral("Down"));
    m_session->key(QStringLiteral("Return"));
    QVERIFY(!m_session->waitForWindow(kPrintCaption).isEmpty());
}

// "終了" and Yes to "終了します。".
void TestWindowManager::quit()
{
    m_session->click(kFileMenuX, kMenuY);
    // Up in a menu just opened goes round to its last entry, so this holds however many entries
    // stand above "終了".
    m_session->key(QStringLiteral("Up"));
    m_session->key(QStringLiteral("Return"));
    QVERIFY(!m_session->waitForWindow(QStringLiteral("^確認$")).isEmpty());
    m_session->key(QStringLiteral("Return"));
    // Callers read korvan.ini or start the program again right after this, so the old process must
    // be gone first.
    QVERIFY2(m_session->waitForProgramExit(), "the program did not end after Yes");
}

QHash<QString, int> TestWindowManager::storedBounds()
{
    QHash<QString, int> values;
    QFile f(m_session->programFolder() + QStringLiteral("korvan.ini"));
    if (!f.open(QIODevice::ReadOnly))
        return values;
    // Keeps only lines of the form name=integer. trimmed takes off the CR, so "Top=120\r" gives
    // Top and 120, while "[Application]" has no second part and is passed over. A missing file
    // gives an empty hash, and a missing key then reads as 0.
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> kv = line.trimmed().split('=');
        bool ok = false;
        const int value = kv.value(1).toInt(&ok);
        if (kv.size() == 2 && ok)
            values.insert(QString::fromLatin1(kv.at(0)), value);
    }
    return values;
}

void TestWindowManager::boundsSurviveRestarts()
{
    QVERIFY(start("[Application]\r\nTop=120\r\nLeft=150\r\nWidth=600\r\nHeight=500\r\n"
                  "SearchFormTop=300\r\nSearchFormLeft=420\r\nNewFormTop=200\r\nNewFormLeft=260\r\n"
                  "NewFormWidth=350\r\nNewFormHeight=310\r\nPrintFormTop=260\r\nPrintFormLeft=90\r\n"));
    // Taken before the first quit and compared with after every run, instead of comparing each run
    // with the one before. Mixing up frame and client positions would move a window by its title
    // bar at each restart, and that drift adds up against fixed numbers.
    const QHash<QString, int> first = storedBounds();
    for (int run = 1; run <= 3; ++run) {
        // The first run was started with the settings above; later ones start from what the
        // previous quit stored.
        if (run > 1)
            QVERIFY2(m_session->restartProgram(), "the program did not start again");
        const QString context = QStringLiteral("run %1").arg(run);
        // Left and Top come first in the QRect, then Width and Height, and they describe the
        // frame, not the client area. The check is repeated for a while, since the window can
        // appear before the window manager has finished placing it.
        QTRY_COMPARE_WITH_TIMEOUT(m_session->frameBounds(m_session->windowId()),
                                  QRect(150, 120, 600, 500), 5000);
        openToolWindows();
        // The search and print windows store a place but no size, so only their top left corners
        // are compared; the viewer's whole rectangle is.
        const QRect search = m_session->frameBounds(m_session->windowsNamed(kSearchCaption).value(0));
        QCOMPARE(search.topLeft(), QPoint(420, 300));
        const QRect viewer = m_session->frameBounds(m_session->windowsNamed(kViewerCaption).value(0));
        QCOMPARE(viewer, QRect(260, 200, 350, 310));
        const QRect print = m_session->frameBounds(m_session->windowsNamed(kPrintCaption).value(0));
        QCOMPARE(print.topLeft(), QPoint(90, 260));
        quit();
        const QHash<QString, int> stored = storedBounds();
        for (const char* key : {"Top", "Left", "Width", "Height", "SearchFormTop", "SearchFormLeft",
                                "NewFormTop", "NewFormLeft", "NewFormWidth", "NewFormHeight",
                                "PrintFormTop", "PrintFormLeft"})
            QVERIFY2(stored.value(QLatin1String(key)) == first.value(QLatin1String(key)),
                     qPrintable(QStringLiteral("%1: %2 was %3, became %4")
                                    .arg(context, QLatin1String(key))
                                    .arg(first.value(QLatin1String(key)))
                                    .arg(stored.value(QLatin1String(key)))));
    }
}

// A maximised window writes the bounds it has, and the next start shows a window with them.
void TestWindowManager::maximisedMainWindow()
{
    QVERIFY(start());
    const QString main = m_session->windowId();
    const QRect normal = m_session->frameBounds(main);
    // A double click on the title bar maximises.
    m_session->x(QStringLiteral("xdotool"),
                 {QStringLiteral("mousemove"), QString::number(normal.center().x()),
                  QString::number(normal.top() + 8), QStringLiteral("click"),
                  QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("1")});
    // The window manager has maximised it once it says so; the program has heard of it once it
    // has handled the events that came with it.
    QTRY_VERIFY_WITH_TIMEOUT(m_session->x(QStringLiteral("xprop"), {QStringLiteral("-id"), main,
                                                                    QStringLiteral("_NET_WM_STATE")})
                                 .contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ")),
                             10000);
    // The state alone could be set before or without a change of size; the wider frame shows that
    // the window really grew.
    QVERIFY(m_session->frameBounds(main).width() > normal.width());
    // Without this, quit could come before the program knows its new size, and the file would get
    // the old bounds.
    QVERIFY(m_session->waitUntilHandled());
    const QRect maximised = m_session->frameBounds(main);
    quit();
    const QHash<QString, int> stored = storedBounds();
    QCOMPARE(QRect(stored.value(QStringLiteral("Left")), stored.value(QStringLiteral("Top")),
                   stored.value(QStringLiteral("Width")), stored.value(QStringLiteral("Height"))),
             maximised);
    QVERIFY(m_session->restartProgram());
    // Only the rectangle is compared: the new window has to cover the same area, whether or not it
    // counts as maximised.
    QTRY_COMPARE_WITH_TIMEOUT(m_session->frameBounds(m_session->windowId()), maximised, 5000);
}

// The search window and the viewers are ordinary windows that the main window can cover; the
// print window stays above everything. Each frame's close button only hides its window, which
// comes back where it was.
void TestWindowManager::stackingAndTheFramesCloseButton()
{
    // Each tool window overlaps the main window, none covers its title bar.
    QVERIFY(start("[Application]\r\nTop=60\r\nLeft=300\r\nWidth=480\r\nHeight=420\r\n"
                  "SearchFormTop=200\r\nSearchFormLeft=40\r\nNewFormTop=450\r\nNewFormLeft=60\r\n"
                  "NewFormWidth=300\r\nNewFormHeight=300\r\nPrintFormTop=300\r\nPrintFormLeft=700\r\n"));
    // With these bounds the main window spans x 300 to 779 and y 60 to 479 and the viewer x 60 to
    // 359 and y 450 to 749, so they share a corner. The tool windows start at y 200 or lower, well
    // under the main title bar.
    openToolWindows();
    const QString main = m_session->windowId();
    const QString search = m_session->windowsNamed(kSearchCaption).value(0);
    const QString viewer = m_session->windowsNamed(kViewerCaption).value(0);
    const QString print = m_session->windowsNamed(kPrintCaption).value(0);
    // A click on the main window's title bar, left of the tool windows.
    const QRect mainFrame = m_session->frameBounds(main);
    // Screen coordinates through xdotool, because the session's click counts from the client area
    // and the title bar lies outside it.
    m_session->x(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(mainFrame.left() + 40),
                                             QString::number(mainFrame.top() + 8), QStringLiteral("click"),
                                             QStringLiteral("1")});
    QTRY_COMPARE_WITH_TIMEOUT(m_session->focusedWindow(), main, 5000);
    // Listed from the bottom up, so a larger index is nearer the user: search, viewer, main, print
    // gives 0, 1, 2, 3 and passes all three checks.
    const QStringList order = m_session->stacking();
    QVERIFY2(order.indexOf(main) > order.indexOf(search), "the search window is kept above the main window");
    QVERIFY2(order.indexOf(main) > order.indexOf(viewer), "the viewer is kept above the main window");
    QVERIFY2(order.indexOf(print) > order.indexOf(main), "the print window went below the main window");

    for (const QString& caption : {kSearchCaption, kViewerCaption, kPrintCaption}) {
        const QString window = m_session->windowsNamed(caption).value(0);
        const QRect before = m_session->frameBounds(window);
        closeThroughFrame(window);
        QTRY_VERIFY2_WITH_TIMEOUT(m_session->windowsNamed(caption).isEmpty(), qPrintable(caption), 5000);
        QVERIFY2(!m_session->windowsNamed(kMainCaption).isEmpty(), "the main window went with it");
        // The search window comes back by its button and the viewer by its command. The print
        // window, last in the list, is only closed.
        if (caption == kSearchCaption) {
            m_session->click(kSearchButtonX, kToolBarY);
            const QString again = m_session->waitForWindow(kSearchCaption);
            QVERIFY(!again.isEmpty());
            QCOMPARE(m_session->frameBounds(again).topLeft(), before.topLeft());
        } else if (caption == kViewerCaption) {
            // Lands near x 540 on the screen, left of the print window at 700, which is still open
            // and on top.
            clickCommandEditor();
            // Selects what the command editor still holds, so that the command replaces it instead
            // of being added to it.
            m_session->key(QStringLiteral("ctrl+a"));
            m_session->type(QStringLiteral("scan=memo>new>>"));
            m_session->key(QStringLiteral("Return"));
            const QString next = m_session->waitForWindow(kViewerCaption);
            QVERIFY(!next.isEmpty());
            QCOMPARE(m_session->frameBounds(next), before);
        }
    }
}

// The search window's messages stand in the middle of the screen; the quit question over the
// main window.
void TestWindowManager::whereMessageBoxesOpen()
{
    QVERIFY(start("[Application]\r\nTop=40\r\nLeft=30\r\nSearchFormTop=500\r\nSearchFormLeft=600\r\n"));
    m_session->click(kSearchButtonX, kToolBarY);
    const QString search = m_session->waitForWindow(kSearchCaption);
    QVERIFY(!search.isEmpty());
    // "順方向検索" with nothing to find.
    m_session->clickIn(search, 160, 40);
    m_session->type(QStringLiteral("absent"));
    m_session->clickIn(search, 276, 75);
    const QString box = m_session->waitForWindow(QStringLiteral("^Korvan$"));
    QVERIFY2(!box.isEmpty(), "no message box");
    const QPoint screenCentre(512, 384);
    const QPoint boxCentre = m_session->frameBounds(box).center();
    // The distance is the sum of both offsets: 25 across and 10 down pass, 30 and 15 do not. A box
    // centred on the search window, which starts at 600,500, would be more than 204 away.
    QVERIFY2((boxCentre - screenCentre).manhattanLength() <= 40,
             qPrintable(QStringLiteral("message box centred at %1,%2").arg(boxCentre.x()).arg(boxCentre.y())));
    m_session->key(QStringLiteral("Return"));
    // While the box is up it keeps input from the main window, and the menu click below would be
    // lost.
    QTRY_VERIFY_WITH_TIMEOUT(m_session->windowsNamed(QStringLiteral("^Korvan$")).isEmpty(), 5000);

    // The first steps of quit, stopped at the question so that its place can be measured.
    m_session->click(kFileMenuX, kMenuY);
    m_session->key(QStringLiteral("Up"));
    m_session->key(QStringLiteral("Return"));
    const QString question = m_session->waitForWindow(QStringLiteral("^確認$"));
    QVERIFY(!question.isEmpty());
    const QRect main = m_session->frameBounds(m_session->windowId());
    const QPoint questionCentre = m_session->frameBounds(question).center();
    QVERIFY2((questionCentre - main.center()).manhattanLength() <= 40,
             qPrintable(QStringLiteral("quit question centred at %1,%2, main window at %3,%4")
                            .arg(questionCentre.x()).arg(questionCentre.y())
                            .arg(main.center().x()).arg(main.center().y())));
    // Leaves the question without a Yes.
    m_session->key(QStringLiteral("Escape"));
}

// The test process shows no windows of its own, so it needs no display; the program it starts gets
// the session's.
QTEST_GUILESS_MAIN(TestWindowManager)
#include "tst_windowmanager.moc"
