// The manuscript window in the real program under a window manager: opened by its command
// typed into the command editor, turned with the PageDown key.
#include "XSession.h"

#include "NeededTool.h"

#include <QFile>
#include <QTest>

class TestManuscriptWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        const QString missing = XSession::missingWindowManager();
        if (!missing.isEmpty())
            SKIP_WITHOUT(qPrintable(QStringLiteral("no window manager; missing: ") + missing));
        m_session = std::make_unique<XSession>();
        QVERIFY2(m_session->startServer(), "Xvfb did not start");
        QVERIFY2(m_session->startWindowManager(), "openbox did not start");
    }
    void cleanup() { m_session.reset(); }

    void opensAndTurnsPages()
    {
        // 30 lines of 30 字 (CP932 8E 9A): two columns a line, three sheets.
        const QString path = m_session->programFolder() + QStringLiteral("sheets.txt");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (int i = 0; i < 30; ++i)
            file.write(QByteArray("\x8E\x9A").repeated(30) + "\r\n");
        file.close();
        QVERIFY2(m_session->startProgram({path}), "the program's window did not appear");
        // The command editor: the bottom of the main window's client area.
        m_session->click(240, m_session->clientBounds(m_session->windowId()).height() - 40);
        m_session->type(QStringLiteral("genko>>"));
        m_session->key(QStringLiteral("Return"));
        const QString window = m_session->waitForWindow(QStringLiteral("^原稿用紙 1 / 3$"), 20000);
        QVERIFY2(!window.isEmpty(), "the manuscript window did not open on the first sheet");
        m_session->key(QStringLiteral("Next"));
        QVERIFY2(!m_session->waitForWindow(QStringLiteral("^原稿用紙 2 / 3$"), 20000).isEmpty(),
                 "PageDown did not turn to the second sheet");
    }

private:
    std::unique_ptr<XSession> m_session;
};

QTEST_GUILESS_MAIN(TestManuscriptWindow)
#include "tst_manuscript_window.moc"
