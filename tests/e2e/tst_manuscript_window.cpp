// The manuscript window in the real program under a window manager: opened by its command
// typed into the command editor or from the menu, turned with the PageDown key, printed through
// the real print dialog to a private print system.
#include "XSession.h"

#include "CupsServer.h"
#include "NeededTool.h"
#include "PdfText.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Centre of the menu bar's first menu, "ファイル"; "ツール" is the last one.
constexpr int kFileMenuX = 28;
constexpr int kMenuY = 12;
// 印刷, the first button of the manuscript window's bar.
constexpr int kPrintButtonX = 20;
constexpr int kPrintButtonY = 14;

const QString kCaption = QStringLiteral("^原稿用紙 (\\d+) / (\\d+)$");
// Qt's own dialog, in Japanese where its translation is installed.
const QString kPrintDialog = QStringLiteral("^(印刷|Print)$");

} // namespace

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
        QVERIFY2(m_session->startProgram({writeSheets()}), "the program's window did not appear");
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

    // ツール → 原稿用紙, PageDown, 印刷, and in the print dialog the queue "korvan" (picked by
    // typing its name, or there already as the default): the job reaches that queue with as
    // many pages as the window has sheets, on the paper the window chose for that printer.
    void printsFromTheMenu_data()
    {
        QTest::addColumn<bool>("korvanIsDefault");
        QTest::addColumn<int>("korvanPaper");
        QTest::addColumn<int>("paper");
        QTest::newRow("picked in the dialog")
            << false << int(CupsServer::Paper::A4A5) << int(QPageSize::A4);
        QTest::newRow("default printer with B4")
            << true << int(CupsServer::Paper::A4A5B4) << int(QPageSize::JisB4);
    }

    void printsFromTheMenu()
    {
        QFETCH(bool, korvanIsDefault);
        QFETCH(int, korvanPaper);
        QFETCH(int, paper);
        const QString missing = CupsServer::missing();
        if (!missing.isEmpty())
            SKIP_WITHOUT(qPrintable(missing));
        QTemporaryDir outputs;
        QVERIFY(outputs.isValid());
        const QString chosen = outputs.filePath(QStringLiteral("korvan.pdf"));
        const QString other = outputs.filePath(QStringLiteral("other.pdf"));
        CupsServer cups;
        QVERIFY2(cups.start(), qPrintable(cups.error()));
        QVERIFY2(cups.addFileQueue(QStringLiteral("other"), other), qPrintable(cups.error()));
        QVERIFY2(
            cups.addFileQueue(QStringLiteral("korvan"), chosen, CupsServer::Paper(korvanPaper)),
            qPrintable(cups.error()));
        cups.setDefault(korvanIsDefault ? QStringLiteral("korvan") : QStringLiteral("other"));

        QVERIFY2(m_session->startProgram({writeSheets()}), "the program's window did not appear");
        m_session->click(kFileMenuX, kMenuY);
        // From the first menu to the last, then the item above its last (the command list).
        for (const char* key : {"Left", "Up", "Up", "Return"})
            m_session->key(QLatin1String(key));
        const QString window = m_session->waitForWindow(QStringLiteral("^原稿用紙 1 / 3$"), 20000);
        QVERIFY2(!window.isEmpty(), "ツール → 原稿用紙 did not open the window on the first sheet");
        m_session->key(QStringLiteral("Next"));
        QVERIFY2(!m_session->waitForWindow(QStringLiteral("^原稿用紙 2 / 3$"), 20000).isEmpty(),
                 "PageDown did not turn to the second sheet");
        const int sheets =
            QRegularExpression(kCaption)
                .match(m_session
                           ->x(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), window})
                           .trimmed())
                .captured(2)
                .toInt();
        QCOMPARE(sheets, 3);

        const QStringList jobsBefore = cups.allJobs();
        m_session->clickIn(window, kPrintButtonX, kPrintButtonY);
        QVERIFY2(!m_session->waitForWindow(kPrintDialog, 20000).isEmpty(),
                 "印刷 did not open the print dialog");
        // The printer list has the focus; typing a name picks that printer, as in any list.
        if (!korvanIsDefault)
            m_session->type(QStringLiteral("korvan"));
        m_session->key(QStringLiteral("Return"));
        QVERIFY2(waitForFile(chosen, 90000),
                 qPrintable(QStringLiteral("no job reached the queue\n") + cups.log()));
        QVERIFY2(cups.waitUntilIdle(90000), qPrintable(cups.log()));
        QCOMPARE(cups.allJobs().size(), jobsBefore.size() + 1);
        QVERIFY2(!QFile::exists(other), "a job went to the other printer");
        // The queue writes the paper as it goes through the printer: upright, sheets turned.
        const QSizeF upright = QPageSize(QPageSize::PageSizeId(paper)).size(QPageSize::Point);
        const QList<QSizeF> pages = pdfPageSizes(chosen);
        QCOMPARE(pages.size(), sheets);
        for (const QSizeF& page : pages) {
            const QString size = QStringLiteral("a page of %1 x %2 pt");
            QVERIFY2(qAbs(page.width() - upright.width()) < 1 &&
                         qAbs(page.height() - upright.height()) < 1,
                     qPrintable(size.arg(page.width()).arg(page.height())));
        }
    }

private:
    // 30 lines of 30 字 (CP932 8E 9A): two columns a line, three sheets.
    QString writeSheets()
    {
        const QString path = m_session->programFolder() + QStringLiteral("sheets.txt");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        for (int i = 0; i < 30; ++i)
            file.write(QByteArray("\x8E\x9A").repeated(30) + "\r\n");
        return path;
    }

    // The queue's file appears once the print system has the job; the caller then waits for the
    // job to finish.
    static bool waitForFile(const QString& path, int timeoutMs)
    {
        for (QDeadlineTimer deadline(timeoutMs); !deadline.hasExpired(); QTest::qWait(100))
            if (QFileInfo(path).size() > 0)
                return true;
        return false;
    }

    std::unique_ptr<XSession> m_session;
};

QTEST_GUILESS_MAIN(TestManuscriptWindow)
#include "tst_manuscript_window.moc"
