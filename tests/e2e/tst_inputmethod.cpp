#include "NeededTool.h"
#include "XSession.h"

#include <QFile>
#include <QTest>

#include <cerrno>
#include <csignal>

// Japanese typed as a user types it: romaji into a real input method (Anthy under fcitx5 or
// ibus), composed, converted and committed into the program's editors.
class TestInputMethod : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void composesInEveryEditor_data();
    void composesInEveryEditor();
    void caretRectangleFollowsTheCaret();
    void composingWhileALargeFileLoads();
    void composingIntoALongLine();

private:
    // A session with the input method running, or a skip when its packages are missing.
    std::unique_ptr<XSession> start(XSession::InputMethod method);
    // The whole text of the editor under (x, y), through the clipboard, once it is expected
    // (keys may still be on their way); the last text read otherwise.
    QString textAt(XSession& session, int x, int y, const std::function<bool(const QString&)>& expected);
};

namespace {

constexpr int kTextEditX = 200, kTextEditY = 150;
constexpr int kCommandEditX = 240, kCommandEditY = 380;
constexpr int kSearchButtonX = 112, kToolBarY = 36;

std::function<bool(const QString&)> is(const QString& expected)
{
    return [expected](const QString& text) { return text == expected; };
}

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
        skipWithout(qPrintable(QStringLiteral("input method not installed; missing Debian packages: ") + missing),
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

QString TestInputMethod::textAt(XSession& session, int x, int y,
                                const std::function<bool(const QString&)>& expected)
{
    session.click(x, y);
    return session.copyUntil({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")}, expected);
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
    session->switchJapaneseOn();
    QVERIFY2(session->waitForJapaneseInput(), "the input method did not take the command editor");
    session->type(QStringLiteral("nihongo"));
    session->key(QStringLiteral("Return"));
    const QString composed = QStringLiteral("count_all_lines>>にほんご");
    QCOMPARE(textAt(*session, kCommandEditX, kCommandEditY, is(composed)), composed);
    // A plain Enter afterwards does run it.
    session->key(QStringLiteral("ctrl+End"));
    session->key(QStringLiteral("Return"));
    const QString ran = textAt(*session, kCommandEditX, kCommandEditY, [](const QString& t) {
        return t.startsWith(QStringLiteral("1\n"));
    });
    QVERIFY2(ran.startsWith(QStringLiteral("1\n")) && !ran.contains(QStringLiteral("count_all_lines")),
             qPrintable(ran));

    // The text editor: converted with Space, committed with Enter.
    session->click(kTextEditX, kTextEditY);
    session->key(QStringLiteral("ctrl+End"));
    session->key(QStringLiteral("Return"));
    session->type(QStringLiteral("nihongo"));
    session->key(QStringLiteral("space"));
    session->key(QStringLiteral("Return"));
    const QString converted = QStringLiteral("count_all_lines>>\n日本語");
    QCOMPARE(textAt(*session, kTextEditX, kTextEditY, is(converted)), converted);

    // Both memos of the search window.
    session->click(kSearchButtonX, kToolBarY);
    const QString search = session->waitForWindow(QStringLiteral("^Korvan Search$"));
    QVERIFY(!search.isEmpty());
    const auto memoText = [&](int y, const QString& romaji, const QString& kana) {
        session->clickIn(search, 160, y);
        session->key(QStringLiteral("ctrl+a"));
        session->key(QStringLiteral("Delete"));
        session->type(romaji);
        session->key(QStringLiteral("Return"));
        return session->copyUntil({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")}, is(kana));
    };
    QCOMPARE(memoText(40, QStringLiteral("nihongo"), QStringLiteral("にほんご")), QStringLiteral("にほんご"));
    QCOMPARE(memoText(136, QStringLiteral("kanji"), QStringLiteral("かんじ")), QStringLiteral("かんじ"));

    // The bus, the input method and all they started are gone with the session.
    const std::vector<qint64> groups = session->serviceGroups();
    QVERIFY(groups.size() >= 2);
    session.reset();
    const auto anyLeft = [&] {
        for (const qint64 group : groups)
            if (::kill(pid_t(-group), 0) == 0 || errno != ESRCH)
                return true;
        return false;
    };
    // A killed helper stays a zombie until the system reaps it.
    QTRY_VERIFY_WITH_TIMEOUT(!anyLeft(), 10000);
}

// Where the input method puts its candidate window: at the caret rectangle the program hands
// it, which must follow the caret on the screen, also in a scrolled document and in the lower
// rows of a wrapped line.
void TestInputMethod::caretRectangleFollowsTheCaret()
{
    std::unique_ptr<XSession> session = start(XSession::InputMethod::Fcitx);
    if (!session)
        return;
    QVERIFY2(session->watchCaretRectangles(), "dbus-monitor did not start");
    QByteArray text;
    for (int i = 1; i <= 300; ++i)
        text += "line " + QByteArray::number(i) + "\r\n";
    text += QByteArray(400, 'a');
    const QString file = session->programFolder() + QStringLiteral("lines.txt");
    writeBytes(file, text);
    QVERIFY2(session->startProgram({file}), "the program's window did not appear");
    QTRY_VERIFY_WITH_TIMEOUT(!session->windowsNamed(QStringLiteral("^Korvan - lines.txt$")).isEmpty(), 10000);
    // The client area on the screen: the frame less what xwininfo counts as the window.
    const QString info = session->x(QStringLiteral("xwininfo"), {QStringLiteral("-id"), session->windowId()});
    const auto field = [&](const QString& name) {
        return info.section(name + u':', 1).section(u'\n', 0, 0).trimmed().toInt();
    };
    const QRect client(field(QStringLiteral("Absolute upper-left X")), field(QStringLiteral("Absolute upper-left Y")),
                       field(QStringLiteral("Width")), field(QStringLiteral("Height")));
    // Where the caret is when composing starts after move: a rectangle the program handed over
    // after the move, not one left from before it. The input method is told only of a
    // rectangle that changed, so none need come with the typing itself.
    const auto composedCaret = [&](const std::function<void()>& move) {
        const qsizetype before = session->caretRectangles().size();
        move();
        session->type(QStringLiteral("a"));
        QRect caret;
        QTest::qWaitFor([&] {
            const QList<QRect> all = session->caretRectangles();
            caret = all.size() > before ? all.constLast() : QRect();
            return !caret.isNull();
        }, 20000);
        session->key(QStringLiteral("Escape"));
        return caret;
    };
    const char* const none = "no caret rectangle reached the input method after the caret moved";

    // Where the mouse put it, inside the text of a short line.
    const QPoint inLine(30, kTextEditY);
    const QRect clicked = composedCaret([&] { session->click(inLine.x(), inLine.y()); });
    QVERIFY2(!clicked.isNull(), none);
    const QPoint click = client.topLeft() + inLine;
    QVERIFY2(std::abs(clicked.left() - click.x()) <= 16 && clicked.top() <= click.y() + 2 &&
                 clicked.bottom() >= click.y() - 2 - clicked.height(),
             qPrintable(QStringLiteral("caret at %1,%2 %3x%4 for a click at %5,%6")
                            .arg(clicked.x()).arg(clicked.y()).arg(clicked.width()).arg(clicked.height())
                            .arg(click.x()).arg(click.y())));

    // At the end of a document scrolled far down, in the sixth or a later row of a wrapped line.
    const QRect end = composedCaret([&] { session->key(QStringLiteral("ctrl+End")); });
    QVERIFY2(!end.isNull(), none);
    const QRect editor = client.adjusted(0, kToolBarY, 0, -86);
    QVERIFY2(editor.contains(end.center()),
             qPrintable(QStringLiteral("caret at %1,%2 outside the text editor %3,%4 %5x%6")
                            .arg(end.x()).arg(end.y()).arg(editor.x()).arg(editor.y())
                            .arg(editor.width()).arg(editor.height())));
    // Seven rows up, still on screen.
    const QRect above = composedCaret([&] {
        for (int i = 0; i < 7; ++i)
            session->key(QStringLiteral("Up"));
    });
    QVERIFY2(!above.isNull(), none);
    QVERIFY2(end.top() >= above.top() + 5 * above.height(),
             qPrintable(QStringLiteral("caret at the end of the wrapped line at y %1, seven rows up at y %2")
                            .arg(end.top()).arg(above.top())));
}

// The editor is locked while a large file loads in steps: what the input method commits
// then must neither go into the half-loaded text nor stop the load.
void TestInputMethod::composingWhileALargeFileLoads()
{
    std::unique_ptr<XSession> session = start(XSession::InputMethod::Fcitx);
    if (!session)
        return;
    QByteArray line("\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x95\xb6\x8f\xcd\x82\xc5\x82\xb7\r\n"); // 日本語の文章です
    // Large enough that the load still runs while the text below is typed and committed.
    const QByteArray bytes = line.repeated((16 << 20) / line.size());
    const QString file = session->programFolder() + QStringLiteral("large.txt");
    writeBytes(file, bytes);
    QVERIFY2(session->startProgram({file}), "the program's window did not appear");
    session->click(kCommandEditX, kCommandEditY);
    QVERIFY2(session->waitForJapaneseInput(), "the input method did not take the command editor");
    session->type(QStringLiteral("kanji"));
    session->key(QStringLiteral("Return"));
    // The locked text editor takes no focus: this lands in the command editor, if anywhere.
    session->click(kTextEditX, kTextEditY);
    session->type(QStringLiteral("nihongo"));
    session->key(QStringLiteral("Return"));
    // The caption names the file only once it is in: otherwise this run would test nothing.
    QVERIFY2(session->windowsNamed(QStringLiteral("^Korvan - large.txt$")).isEmpty(),
             "the file was in before the input method's text came");
    QTRY_VERIFY_WITH_TIMEOUT(!session->windowsNamed(QStringLiteral("^Korvan - large.txt$")).isEmpty(), 60000);
    const QString command = textAt(*session, kCommandEditX, kCommandEditY, [](const QString& t) {
        return t == QStringLiteral("かんじ") || t == QStringLiteral("かんじにほんご");
    });
    QVERIFY2(command == QStringLiteral("かんじ") || command == QStringLiteral("かんじにほんご"), qPrintable(command));
    const qsizetype length = (bytes.size() / line.size()) * 9;
    const QString text =
        textAt(*session, kTextEditX, kTextEditY, [&](const QString& t) { return t.size() == length; });
    QCOMPARE(text.size(), length);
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
    QVERIFY2(session->waitForJapaneseInput(), "the input method did not take the text editor");
    session->type(QStringLiteral("nihongo"));
    session->key(QStringLiteral("space"));
    session->key(QStringLiteral("Return"));
    const QString expected = QString(20000, u'a') + QStringLiteral("日本語");
    const QString text = textAt(*session, kTextEditX, kTextEditY, is(expected));
    // The end first: a failure shows what the input method left there.
    QCOMPARE(text.right(20), expected.right(20));
    QCOMPARE(text, expected);
}

QTEST_GUILESS_MAIN(TestInputMethod)
#include "tst_inputmethod.moc"
