#include "XSession.h"

#include <QFile>
#include <QTest>

#include <sys/stat.h>

// The built program in a real X window, typed into with real key events.
class TestEndToEnd : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void countAllLinesTypedIntoTheCommandEditor();
    void inputMethodWithoutAPlugin();
    void serverLeavesNoSocket();
    void serverOutlivesItsLastClient();
};

void TestEndToEnd::countAllLinesTypedIntoTheCommandEditor()
{
    XSession session;
    QVERIFY2(session.startServer(), "Xvfb did not start");
    QVERIFY2(session.startProgram(), "the program's window did not appear");
    const QStringList geometry =
        session.x(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), session.windowId()})
            .split(u'\n');
    QVERIFY2(geometry.join(u' ').contains(QStringLiteral("480x420")), qPrintable(geometry.join(u' ')));

    const auto is = [](const QString& expected) {
        return [expected](const QString& text) { return text == expected; };
    };
    const QStringList copyAll{QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")};
    // The text editor fills the middle of the window; the command editor is the bottom 83 pixels.
    session.click(200, 150);
    session.type(QStringLiteral("first line"));
    session.key(QStringLiteral("Return"));
    session.type(QStringLiteral("second line"));
    // The count below would come out the same with the letters lost: check what arrived.
    QCOMPARE(session.copyUntil(copyAll, is(QStringLiteral("first line\nsecond line"))),
             QStringLiteral("first line\nsecond line"));
    session.click(200, 380);
    session.type(QStringLiteral("count_all_lines>>"));
    QCOMPARE(session.copyUntil(copyAll, is(QStringLiteral("count_all_lines>>"))),
             QStringLiteral("count_all_lines>>"));
    session.key(QStringLiteral("End"));
    session.key(QStringLiteral("Return"));
    // The count, its line break and the Enter key's own, copied as they stand.
    QCOMPARE(session.copyUntil(copyAll, is(QStringLiteral("2\n\n"))), QStringLiteral("2\n\n"));
}

// A desktop that names an input method Qt cannot load hears so once at start, with the
// package to install; the program runs on.
void TestEndToEnd::inputMethodWithoutAPlugin()
{
    XSession session;
    QVERIFY2(session.startServer(), "Xvfb did not start");
    // Debian ships no Qt 6 plugin for uim.
    session.setProgramVariable(QStringLiteral("QT_IM_MODULE"), QStringLiteral("uim"));
    QVERIFY2(session.startProgram(), "the program's window did not appear");
    QVERIFY(!session.waitForWindow(QStringLiteral("^Korvan$")).isEmpty());
    const QString notice = QStringLiteral("入力メソッド uim を使うための Qt のプラグインがありません");
    const QString copied = session.copyUntil({QStringLiteral("ctrl+c")}, [&](const QString& text) {
        return text.contains(notice);
    });
    QVERIFY2(copied.contains(notice), qPrintable(copied));
    session.key(QStringLiteral("Return"));
    QTRY_VERIFY_WITH_TIMEOUT(session.windowsNamed(QStringLiteral("^Korvan$")).isEmpty(), 5000);
    QVERIFY(!session.windowsNamed(QStringLiteral("^Korvan - ")).isEmpty());
}

// The X server's socket goes with the session: the tests leave nothing in /tmp/.X11-unix.
void TestEndToEnd::serverLeavesNoSocket()
{
    QString path;
    ino_t inode = 0;
    {
        XSession session;
        QVERIFY2(session.startServer(), "Xvfb did not start");
        path = session.socketPath();
        struct stat socket;
        QVERIFY2(::stat(QFile::encodeName(path).constData(), &socket) == 0, qPrintable(path));
        inode = socket.st_ino;
    }
    // Another test's server may have made a socket of its own there since.
    struct stat left;
    QVERIFY2(::stat(QFile::encodeName(path).constData(), &left) != 0 || left.st_ino != inode,
             qPrintable(path + QStringLiteral(" was left behind")));
}

// A server that resets when its last client leaves turns away whoever connects just then: a
// window manager or the program started while a short-lived X client ends would die at once.
// A reset clears the root window's properties, so one set by a client that has ended tells.
void TestEndToEnd::serverOutlivesItsLastClient()
{
    XSession session;
    QVERIFY2(session.startServer(), "Xvfb did not start");
    session.x(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-f"),
                                        QStringLiteral("KORVAN_MARK"), QStringLiteral("8s"),
                                        QStringLiteral("-set"), QStringLiteral("KORVAN_MARK"),
                                        QStringLiteral("kept")});
    const QString read = session.x(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("KORVAN_MARK")});
    QVERIFY2(read.contains(QStringLiteral("\"kept\"")), qPrintable(read));
}

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
