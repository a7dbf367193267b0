#include "XSession.h"

#include <QFile>
#include <QTest>

// `korvan FILE` in a real X window: the file is open at start, or its error box shows over an
// untitled document.
class TestOpenFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fileNamedOnTheCommandLine_data();
    void fileNamedOnTheCommandLine();
};

void TestOpenFile::fileNamedOnTheCommandLine_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("title");
    QTest::newRow("a CP932 file") << true << QStringLiteral("Korvan - 手紙.txt");
    QTest::newRow("a missing file") << false << QStringLiteral("Korvan - Undef");
}

void TestOpenFile::fileNamedOnTheCommandLine()
{
    QFETCH(bool, exists);
    QFETCH(QString, title);
    XSession session;
    QVERIFY2(session.startServer(), "Xvfb did not start");
    const QString path = session.programFolder() + QStringLiteral("手紙.txt");
    if (exists) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\x94\x71\x8c\x5b\r\n\x82\xa8\x8c\xb3\x8b\x43\x82\xc5\x82\xb7\x82\xa9");
    }
    QVERIFY2(session.startProgram({path}), "the program's window did not appear");
    const auto caption = [&] {
        return session
            .x(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), session.windowId()})
            .trimmed();
    };
    if (!exists) {
        // The error box, captioned with the program's name, waits over the window; Ctrl+C in
        // it copies what it says.
        QTRY_VERIFY_WITH_TIMEOUT(!session.windowsNamed(QStringLiteral("^Korvan$")).isEmpty(),
                                 10000);
        const QString box = session.windowsNamed(QStringLiteral("^Korvan$")).constFirst();
        session.x(QStringLiteral("xdotool"),
                  {QStringLiteral("windowfocus"), QStringLiteral("--sync"), box});
        const QString message = QStringLiteral("ファイル %1 は開けません").arg(path);
        const QString copied = session.copyUntil({QStringLiteral("ctrl+c")},
                                                 [&](const QString& text) {
                                                     return text.contains(message);
                                                 });
        QVERIFY2(copied.contains(message), qPrintable(copied));
        QCOMPARE(session.windowsNamed(QStringLiteral("^Korvan$")).size(), 1);
        // Tried and failed: the window still holds an untitled document.
        QCOMPARE(caption(), title);
        return;
    }
    // The window can show before the file is read (slow builds): wait for its caption.
    QTRY_COMPARE_WITH_TIMEOUT(caption(), title, 10000);
    session.click(200, 150);
    const QString expected = QStringLiteral("拝啓\nお元気ですか");
    QCOMPARE(session.copyUntil({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")},
                               [&](const QString& text) { return text == expected; }),
             expected);
    // Read and shown: no box came up on the way.
    QVERIFY(session.windowsNamed(QStringLiteral("^Korvan$")).isEmpty());
}

QTEST_GUILESS_MAIN(TestOpenFile)
#include "tst_openfile.moc"
