#include "XSession.h"

#include <QFile>
#include <QTest>

// Japanese typed as a user types it: romaji into a real input method (Anthy under fcitx5 or
// ibus), composed, converted and committed into the program's editors.
class TestInputMethod : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void composesInEveryEditor_data();
    void composesInEveryEditor();
    void composingWhileALargeFileLoads();
    void composingIntoALongLine();

private:
    // A session with the input method running, or a skip when its packages are missing.
    std::unique_ptr<XSession> start(XSession::InputMethod method);
    // The whole text of the editor under (x, y), through the clipboard.
    QString textAt(XSession& session, int x, int y);
};

namespace {

constexpr int kTextEditX = 200, kTextEditY = 150;
constexpr int kCommandEditX = 240, kCommandEditY = 380;
constexpr int kSearchButtonX = 112, kToolBarY = 36;

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

std::unique_ptr<XSession> TestInputMethod::start(XSession::InputMethod method)
{
    const QString missing = XSession::missingInputMethod(method);
    if (!missing.isEmpty()) {
        QTest::qSkip(qPrintable(QStringLiteral("input method not installed; missing Debian packages: ") + missing),
                     __FILE__, __LINE__);
        return nullptr;
    }
    auto session = std::make_unique<XSession>();
    if (!session->startServer()) {
        QTest::qFail("Xvfb did not start", __FILE__, __LINE__);
        return nullptr;
    }
    if (XSession::missingWindowManager().isEmpty() && !session->startWindowManager()) {
        QTest::qFail("openbox did not start", __FILE__, __LINE__);
        return nullptr;
    }
    if (!session->startInputMethod(method)) {
        QTest::qFail("the input method did not start", __FILE__, __LINE__);
        return nullptr;
    }
    return session;
}

QString TestInputMethod::textAt(XSession& session, int x, int y)
{
    session.click(x, y);
    session.key(QStringLiteral("ctrl+a"));
    session.key(QStringLiteral("ctrl+c"));
    return session.clipboard();
}

void TestInputMethod::composesInEveryEditor_data()
{
    QTest::addColumn<XSession::InputMethod>("method");
    QTest::newRow("fcitx5") << XSession::InputMethod::Fcitx;
    QTest::newRow("ibus") << XSession::InputMethod::Ibus;
}

void TestInputMethod::composesInEveryEditor()
{
    QFETCH(XSession::InputMethod, method);
    std::unique_ptr<XSession> session = start(method);
    if (!session)
        return;
    // A command to paste into the command editor: typed, it would compose into kana.
    const QString file = session->programFolder() + QStringLiteral("command.txt");
    writeBytes(file, "count_all_lines>>");
    QVERIFY2(session->startProgram({file}), "the program's window did not appear");
    QTRY_VERIFY_WITH_TIMEOUT(!session->windowsNamed(QStringLiteral("^Korvan - command.txt$")).isEmpty(), 10000);

    // The command editor: the Enter that commits the composition runs nothing and breaks no line.
    session->click(kTextEditX, kTextEditY);
    session->key(QStringLiteral("ctrl+a"));
    session->key(QStringLiteral("ctrl+c"));
    session->click(kCommandEditX, kCommandEditY);
    session->key(QStringLiteral("ctrl+v"));
    session->type(QStringLiteral("nihongo"));
    session->key(QStringLiteral("Return"));
    QCOMPARE(textAt(*session, kCommandEditX, kCommandEditY),
             QStringLiteral("count_all_lines>>にほんご"));
    // A plain Enter afterwards does run it.
    session->key(QStringLiteral("ctrl+End"));
    session->key(QStringLiteral("Return"));
    QCOMPARE(textAt(*session, kCommandEditX, kCommandEditY).trimmed(), QStringLiteral("1"));

    // The text editor: converted with Space, committed with Enter.
    session->click(kTextEditX, kTextEditY);
    session->key(QStringLiteral("ctrl+End"));
    session->key(QStringLiteral("Return"));
    session->type(QStringLiteral("nihongo"));
    session->key(QStringLiteral("space"));
    session->key(QStringLiteral("Return"));
    QCOMPARE(textAt(*session, kTextEditX, kTextEditY), QStringLiteral("count_all_lines>>\n日本語"));

    // Both memos of the search window.
    session->click(kSearchButtonX, kToolBarY);
    const QString search = session->waitForWindow(QStringLiteral("^Korvan Search$"));
    QVERIFY(!search.isEmpty());
    const auto memoText = [&](int y, const QString& romaji) {
        session->x(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), search,
                                               QStringLiteral("160"), QString::number(y),
                                               QStringLiteral("click"), QStringLiteral("1")});
        QTest::qWait(200);
        session->key(QStringLiteral("ctrl+a"));
        session->key(QStringLiteral("Delete"));
        session->type(romaji);
        session->key(QStringLiteral("Return"));
        session->key(QStringLiteral("ctrl+a"));
        session->key(QStringLiteral("ctrl+c"));
        return session->clipboard();
    };
    QCOMPARE(memoText(40, QStringLiteral("nihongo")), QStringLiteral("にほんご"));
    QCOMPARE(memoText(136, QStringLiteral("kanji")), QStringLiteral("かんじ"));
}

// The editor is locked while a large file loads in steps: what the input method commits
// then must neither go into the half-loaded text nor stop the load.
void TestInputMethod::composingWhileALargeFileLoads()
{
    std::unique_ptr<XSession> session = start(XSession::InputMethod::Fcitx);
    if (!session)
        return;
    QByteArray line("\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x95\xb6\x8f\xcd\x82\xc5\x82\xb7\r\n"); // 日本語の文章です
    const QByteArray bytes = line.repeated((6 << 20) / line.size());
    const QString file = session->programFolder() + QStringLiteral("large.txt");
    writeBytes(file, bytes);
    QVERIFY2(session->startProgram({file}), "the program's window did not appear");
    session->click(kTextEditX, kTextEditY);
    session->type(QStringLiteral("nihongo"));
    session->key(QStringLiteral("Return"));
    session->click(kCommandEditX, kCommandEditY);
    session->type(QStringLiteral("kanji"));
    session->key(QStringLiteral("Return"));
    QTRY_VERIFY_WITH_TIMEOUT(!session->windowsNamed(QStringLiteral("^Korvan - large.txt$")).isEmpty(), 60000);
    QCOMPARE(textAt(*session, kCommandEditX, kCommandEditY), QStringLiteral("かんじ"));
    const QString text = textAt(*session, kTextEditX, kTextEditY);
    QCOMPARE(text.size(), (bytes.size() / line.size()) * 9);
    QVERIFY(!text.contains(QStringLiteral("にほんご")));
    QVERIFY(text.startsWith(QStringLiteral("日本語の文章です\n日本語の文章です\n")));
}

// A line too long to leave unwrapped: the notice shows, and composing at its end works.
void TestInputMethod::composingIntoALongLine()
{
    std::unique_ptr<XSession> session = start(XSession::InputMethod::Fcitx);
    if (!session)
        return;
    writeBytes(session->programFolder() + QStringLiteral("korvan.ini"),
               "[Application]\r\nTextEditWrap=0\r\n");
    const QString file = session->programFolder() + QStringLiteral("long.txt");
    writeBytes(file, QByteArray(20000, 'a'));
    QVERIFY2(session->startProgram({file}), "the program's window did not appear");
    QTRY_VERIFY_WITH_TIMEOUT(!session->windowsNamed(QStringLiteral("^Korvan - long.txt$")).isEmpty(), 10000);
    session->click(kTextEditX, kTextEditY);
    session->key(QStringLiteral("ctrl+End"));
    session->type(QStringLiteral("nihongo"));
    session->key(QStringLiteral("space"));
    session->key(QStringLiteral("Return"));
    QCOMPARE(textAt(*session, kTextEditX, kTextEditY), QString(20000, u'a') + QStringLiteral("日本語"));
}

QTEST_GUILESS_MAIN(TestInputMethod)
#include "tst_inputmethod.moc"
