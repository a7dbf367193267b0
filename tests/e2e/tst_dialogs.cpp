/*
 * Opens the file, font and colour dialogs and the quit question of the running program with clicks
 * and keys, then checks their captions or, for the question, the text it copies to the clipboard.
 * initTestCase starts one session and one program that all the tests share. So each test closes
 * what it opened and waits until it is gone; a dialog left open would stand in the way of the next
 * test's clicks.
 */
#include "NeededTool.h"
#include "XSession.h"

#include <QFile>
#include <QLibraryInfo>
#include <QTest>

// The dialogs Qt draws for the program speak Japanese, as every text of the program does,
// whatever the user's locale.
class TestDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void standardDialogCaptions_data();
    void standardDialogCaptions();
    void buttonsOfTheQuitQuestion();

private:
    void openMenuItem(int menuX, const QStringList& keys);
    void openDialog(const QString& how);

    std::unique_ptr<XSession> m_session;
};

namespace {

// Centres of the menu bar's "ファイル" and "表示", and of the tool bar's buttons.
constexpr int kFileMenuX = 28;
constexpr int kShowMenuX = 78;
constexpr int kMenuY = 12;
constexpr int kToolBarY = 36;

} // namespace

void TestDialogs::initTestCase()
{
    // Without this file Qt has no Japanese texts of its own to show. A skip here skips every test
    // of the class, before any server is started.
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                       QStringLiteral("/qtbase_ja.qm")))
        SKIP_WITHOUT("Qt's Japanese translation is not installed (Debian package qt6-translations-l10n)");
    m_session = std::make_unique<XSession>();
    QVERIFY2(m_session->startServer(), "Xvfb did not start");
    // English on purpose: the dialogs must not follow the locale.
    qputenv("LANG", "C.UTF-8");
    // LC_ALL outranks LANG and the other LC_ variables, so both are set, and before startProgram,
    // because a process gets its environment when it starts.
    qputenv("LC_ALL", "C.UTF-8");
    QVERIFY2(m_session->startProgram(), "the program's window did not appear");
}

void TestDialogs::openMenuItem(int menuX, const QStringList& keys)
{
    m_session->click(menuX, kMenuY);
    for (const QString& k : keys)
        m_session->key(k);
}

// how is the first column of standardDialogCaptions_data; any value not named here opens the
// colour dialog. Font and colour share a submenu: Right enters it, Return takes font, and one more
// Down reaches colour.
void TestDialogs::openDialog(const QString& how)
{
    const QString down = QStringLiteral("Down");
    if (how == u"load") {
        m_session->click(48, kToolBarY);
    } else if (how == u"saveAs") {
        openMenuItem(kFileMenuX, {down, down, down, down, QStringLiteral("Return")});
    } else if (how == u"font") {
        openMenuItem(kShowMenuX, {down, QStringLiteral("Right"), QStringLiteral("Return")});
    } else {
        openMenuItem(kShowMenuX, {down, QStringLiteral("Right"), down, QStringLiteral("Return")});
    }
}

void TestDialogs::standardDialogCaptions_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("caption");
    QTest::newRow("読込") << "load" << QStringLiteral("開く");
    QTest::newRow("名前を付けて保存") << "saveAs" << QStringLiteral("名前を付けて保存");
    // The program's own caption over Qt's font dialog.
    QTest::newRow("フォント") << "font" << QStringLiteral("フォント");
    QTest::newRow("色") << "color" << QStringLiteral("色を選択");
}

void TestDialogs::standardDialogCaptions()
{
    QFETCH(QString, how);
    QFETCH(QString, caption);
    openDialog(how);
    // Anchored so that only the whole caption counts: "開く" becomes "^開く$".
    const QString pattern = u'^' + caption + u'$';
    const QString dialog = m_session->waitForWindow(pattern);
    QVERIFY2(!dialog.isEmpty(),
             qPrintable(QStringLiteral("no window captioned %1; the program shows: %2")
                            .arg(caption, m_session->x(QStringLiteral("xdotool"),
                                                       {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                        QStringLiteral("--name"), QStringLiteral(".")})
                                              .split(u'\n', Qt::SkipEmptyParts)
                                              .join(u' '))));
    m_session->key(QStringLiteral("Escape"));
    QTRY_VERIFY_WITH_TIMEOUT(m_session->windowsNamed(pattern).isEmpty(), 10000);
}

void TestDialogs::buttonsOfTheQuitQuestion()
{
    // "終了", the last item of "ファイル".
    openMenuItem(kFileMenuX, {QStringLiteral("Up"), QStringLiteral("Return")});
    QVERIFY(!m_session->waitForWindow(QStringLiteral("^確認$")).isEmpty());
    // Waits for the question's text only, so a wrong button label fails at the check below at
    // once, not after the timeout.
    const QString copied = m_session->copyUntil({QStringLiteral("ctrl+c")}, [](const QString& text) {
        return text.contains(QStringLiteral("終了します。"));
    });
    QVERIFY2(copied.contains(QStringLiteral("終了します。")), qPrintable(copied));
    QVERIFY2(copied.contains(QStringLiteral("はい(Y) いいえ(N)")), qPrintable(copied));
    m_session->key(QStringLiteral("Escape"));
    QTRY_VERIFY_WITH_TIMEOUT(m_session->windowsNamed(QStringLiteral("^確認$")).isEmpty(), 10000);
    // Escape must answer no: the main window, captioned "Korvan - " and more, is still there.
    QVERIFY(!m_session->windowsNamed(QStringLiteral("^Korvan - ")).isEmpty());
}

QTEST_GUILESS_MAIN(TestDialogs)
#include "tst_dialogs.moc"
