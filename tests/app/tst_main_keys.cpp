/*
 * Works the main window with synthetic key, drag and drop events, button clicks and menu triggers,
 * and checks what a user would then see. The key tests build two alike windows, work one by button
 * and the other by key, and compare the snapshots that observed() takes of both. The other tests
 * use one fixture each and read its parts directly. Scripted answers have to be queued before the
 * action, because the dialogs ask for them while it runs.
 */
#include "MainFormFixture.h"
#include "Typing.h"
#include "tools/TNewForm.h"
#include "tools/TPrintForm.h"
#include "tools/TSearchForm.h"

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollBar>
#include <QSplitter>
#include <QUrl>

// What a newcomer expects of the main window: the keys of every editor, a file dropped on the
// text opening it, and a command pane that says how to start and shows its output from the top.
class TestMainKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs slots by name: a slot ending in _data runs first and fills the table, then its
    // namesake runs once for each row.
    void keyActsAsItsButton_data();
    void keyActsAsItsButton();
    void menusNameNoKeys();
    void findKeyBringsTheSearchWindowToTheFront();
    void drop_data();
    void drop();
    void emptyCommandPaneShowsAHint();
    void commandListFromTheMenu();
    void outputShowsFromItsFirstLine_data();
    void outputShowsFromItsFirstLine();
};

namespace {

// A shown, active main window holding a modified document, named doc.txt or untitled.
std::unique_ptr<MainFormFixture> prepared(bool named)
{
    auto f = std::make_unique<MainFormFixture>();
    // The bytes on disk differ from the editor's text, so a save or a load leaves a trace in
    // observed().
    writeFileBytes(f->folder() + u"doc.txt"_qs, "on disk");
    writeFileBytes(f->folder() + u"other.txt"_qs, "other file");
    f->text().setText(u"本文\r\nabc"_qs);
    f->text().setModified(true);
    if (named)
        f->form().Core.FileName = f->folder() + u"doc.txt"_qs;
    f->form().setTitle();
    f->form().show();
    f->form().activateWindow();
    // Only a warning, because QVERIFY returns without a value and so cannot stand in a function
    // that returns one.
    if (!QTest::qWaitForWindowActive(&f->form()))
        qWarning("the main window did not become active");
    return f;
}

// Everything a user could tell apart after an action, with the folder's own path taken out.
QStringList observed(MainFormFixture& f)
{
    QStringList seen;
    // Takes the string by value since replace() changes it in place; folder() ends in a slash,
    // hence the slash in the replacement too.
    const auto local = [&](QString s) { return s.replace(f.folder(), u"<folder>/"_qs); };
    for (const ScriptedDialogs::Request& r : f.dialogs().requests())
        seen << u"asked "_qs + r.kind + u": "_qs + local(r.text);
    // Each file is shown as hex, or as - when it does not exist, which keeps an empty file apart
    // from a missing one: "on disk" reads 6f6e206469736b.
    for (const QString& name : {u"doc.txt"_qs, u"other.txt"_qs, u"new.txt"_qs})
        seen << name + u": "_qs +
                    (QFileInfo::exists(f.folder() + name)
                         ? QString::fromLatin1(readFileBytes(f.folder() + name).toHex())
                         : u"-"_qs);
    seen << u"text: "_qs + f.document() << u"modified: "_qs + QString::number(f.text().isModified())
         << u"FileName: "_qs + local(f.form().Core.FileName) << u"title: "_qs + f.form().windowTitle()
         << u"search window: "_qs + QString::number(f.form().SearchForm->isVisible())
         << u"print window: "_qs + QString::number(f.form().PrintForm->isVisible());
    return seen;
}

// Queues the answers in list order: N is a No to a question, and other entries are names that
// become paths in the fixture's folder for a file dialog.
void script(MainFormFixture& f, const QStringList& answers)
{
    for (const QString& a : answers) {
        if (a == u"N")
            f.dialogs().answer(Dialogs::Answer::No);
        else
            f.dialogs().answerFile(f.folder() + a);
    }
}

} // namespace

void TestMainKeys::keyActsAsItsButton_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("button"); // what the key stands for
    QTest::addColumn<bool>("named");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<bool>("inCommandEditor"); // where the focus is
    const struct
    {
        const char* name;
        Qt::Key key;
        const char* button;
        bool named;
        QStringList answers;
    } rows[] = {
        {"Ctrl+S, named", Qt::Key_S, "SaveButton", true, {}},
        {"Ctrl+S, untitled", Qt::Key_S, "SaveButton", false, {u"new.txt"_qs}},
        {"Ctrl+O", Qt::Key_O, "LoadButton", true, {u"other.txt"_qs}},
        {"Ctrl+N", Qt::Key_N, "NewButton", true, {u"N"_qs}},
        {"Ctrl+P", Qt::Key_P, "Print", true, {}},
        {"Ctrl+F", Qt::Key_F, "SpeedButton4", true, {}},
    };
    for (const auto& r : rows)
        for (const bool command : {false, true})
            QTest::addRow("%s, %s", r.name, command ? "command editor" : "text editor")
                << int(r.key) << QString::fromLatin1(r.button) << r.named << r.answers << command;
}

// Pressed with the focus in either editor, each key does what its button (or menu item) does,
// question for question and byte for byte, and types nothing.
void TestMainKeys::keyActsAsItsButton()
{
    QFETCH(int, key);
    QFETCH(QString, button);
    QFETCH(bool, named);
    QFETCH(QStringList, answers);
    QFETCH(bool, inCommandEditor);

    const auto byButton = prepared(named);
    script(*byButton, answers);
    // Print is a menu action and not a tool button, so that row finds no QToolButton and falls
    // through to the action's trigger().
    if (auto* b = byButton->form().findChild<QToolButton*>(button))
        b->click();
    else
        byButton->form().findChild<QAction*>(button)->trigger();

    // A second fresh window, since the first has been changed by its own run; it is built only now
    // so that it is the active one when the key arrives.
    const auto byKey = prepared(named);
    script(*byKey, answers);
    RichEdit& focused = inCommandEditor ? byKey->command() : byKey->text();
    focused.setFocus();
    QTest::keyClick(&focused, Qt::Key(key), Qt::ControlModifier);

    QCOMPARE(observed(*byKey), observed(*byButton));
    // observed() leaves the command pane out, so a character typed there by the key would
    // otherwise go unnoticed.
    QCOMPARE(byKey->command().text(), QString());
    // The button did something to compare with.
    QVERIFY(observed(*byButton) != observed(*prepared(named)));
}

// The menus keep their captions: the keys are named nowhere in them.
void TestMainKeys::menusNameNoKeys()
{
    MainFormFixture f;
    for (QAction* action : f.form().MainMenu1->findChildren<QAction*>()) {
        QVERIFY2(action->shortcut().isEmpty(), qPrintable(action->text()));
        // Qt shows what follows a tab in an action's text as its key, so a key could be named
        // there even with no shortcut set.
        QVERIFY2(!action->text().contains(u'\t'), qPrintable(action->text()));
    }
    QCOMPARE(f.form().Save->text(), u"保存"_qs);
    QCOMPARE(f.form().Print->text(), u"印刷"_qs);
}

// The window is opened first and then put behind, so the key meets a search window that is already
// visible and has to activate it again.
void TestMainKeys::findKeyBringsTheSearchWindowToTheFront()
{
    const auto f = prepared(true);
    TSearchForm* search = f->form().SearchForm;
    f->form().SpeedButton4->click();
    QVERIFY(search->isVisible());
    f->form().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f->form()));
    QVERIFY(QApplication::activeWindow() != search);
    f->text().setFocus();
    QTest::keyClick(&f->text(), Qt::Key_F, Qt::ControlModifier);
    // The window system reports activation later, so the comparison is retried until it holds or
    // times out.
    QTRY_COMPARE(QApplication::activeWindow(), search);
}

void TestMainKeys::drop_data()
{
    QTest::addColumn<QStringList>("urls"); // "file:NAME" a file in the folder
    QTest::addColumn<QString>("text");     // the drop's plain text, if any
    QTest::addColumn<QString>("opened");   // the file that opens, or "" when text goes in
    QTest::addColumn<QString>("inserted"); // what goes in at the drop, when nothing opens
    QTest::newRow("a file") << QStringList{u"file:dropped.txt"_qs} << QString() << u"dropped.txt"_qs
                            << QString();
    QTest::newRow("two files, the first opens")
        << QStringList{u"file:dropped.txt"_qs, u"file:other.txt"_qs} << QString() << u"dropped.txt"_qs
        << QString();
    // With both a file and text on offer, the file wins and the text is not inserted.
    QTest::newRow("a file with its name as text")
        << QStringList{u"file:dropped.txt"_qs} << u"dropped.txt"_qs << u"dropped.txt"_qs << QString();
    QTest::newRow("a web address goes in as text")
        << QStringList{u"https://example.com/a.txt"_qs} << QString() << QString()
        << u"https://example.com/a.txt"_qs;
    // The wave dash U+301C goes in as the fullwidth tilde U+FF5E, so a drop that skipped the entry
    // rules would fail this row.
    QTest::newRow("text goes in as text, as the entry rules read it")
        << QStringList() << u"波〜ダッシュ"_qs << QString() << u"波～ダッシュ"_qs;
}

void TestMainKeys::drop()
{
    QFETCH(QStringList, urls);
    QFETCH(QString, text);
    QFETCH(QString, opened);
    QFETCH(QString, inserted);
    MainFormFixture f;
    f.form().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.form()));
    writeFileBytes(f.folder() + u"dropped.txt"_qs, "\x83\x68\x83\x8d\x83\x62\x83\x76"); // ドロップ
    writeFileBytes(f.folder() + u"other.txt"_qs, "other");
    f.text().setText(u"before"_qs);
    f.text().setCaret(0);

    auto* mime = new QMimeData;
    QList<QUrl> list;
    // mid(5) cuts off the prefix: file:dropped.txt becomes dropped.txt in the fixture's folder.
    for (const QString& u : urls)
        list << (u.startsWith(u"file:") ? QUrl::fromLocalFile(f.folder() + u.mid(5)) : QUrl(u));
    if (!list.isEmpty())
        mime->setUrls(list);
    if (!text.isEmpty())
        mime->setText(text);
    // A scroll area receives mouse and drag events through its viewport, so they are sent there
    // and the point is in its coordinates.
    QWidget* viewport = f.text().viewport();
    // At the very start of the text, where a drop of text goes in.
    const QPoint at = f.text().cursorRect(f.text().textCursor()).center() - QPoint(1, 0);
    QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(f.dialogs().errors(), QStringList());
    if (!opened.isEmpty()) {
        QCOMPARE(f.document(), u"ドロップ"_qs);
        QCOMPARE(f.form().Core.FileName, f.folder() + opened);
        QCOMPARE(f.form().windowTitle(), u"Korvan - "_qs + opened);
        QVERIFY(!f.text().isModified());
    } else {
        QCOMPARE(f.document(), inserted + u"before"_qs);
        QCOMPARE(f.form().Core.FileName, u"Undef"_qs);
    }
    // The events only borrow the mime data, so the test frees it after both were delivered.
    delete mime;
}

// The hint is never text: the pane is empty, Enter runs nothing, and a command typed runs.
void TestMainKeys::emptyCommandPaneShowsAHint()
{
    MainFormFixture f;
    QVERIFY2(f.command().placeholderText().contains(u"command_list>>"_qs),
             qPrintable(f.command().placeholderText()));
    QCOMPARE(f.command().text(), QString());
    f.text().setText(u"one\r\ntwo"_qs);
    f.command().moveCursor(QTextCursor::End);
    QTest::keyClick(&f.command(), Qt::Key_Return);
    QCOMPARE(f.command().text(), u"\r\n"_qs);
    QVERIFY(f.dialogs().requests().isEmpty());
    // The editor holds one and two on separate lines, hence the 2 in the output.
    f.runCommand(u"count_all_lines>>"_qs);
    QCOMPARE(f.output(), u"2\r\n"_qs);
}

// The ツール menu opens the command list as command_list>> does.
void TestMainKeys::commandListFromTheMenu()
{
    MainFormFixture f;
    const QString saved = QDir::currentPath();
    QVERIFY(QDir::setCurrent(f.folder()));
    writeFileBytes(f.folder() + u"comlist.sys"_qs, "count_all_lines>>\r\n\x83\x52\x83\x7d\x83\x93\x83\x68\r\n");
    QAction* item = nullptr;
    for (QAction* action : f.form().Tools->actions())
        if (action->text().contains(u"command_list"_qs))
            item = action;
    QVERIFY(item);
    const TNewForm* before = f.form().NewForm;
    item->trigger();
    QVERIFY(f.form().NewForm != before);
    const QString fromMenu = f.form().NewForm->NewEdit->text();
    f.runCommand(u"command_list>>"_qs);
    // Put back before the comparisons, since a failing QCOMPARE returns from the function at once.
    QDir::setCurrent(saved);
    QCOMPARE(fromMenu, u"count_all_lines>>\r\nコマンド\r\n"_qs);
    QCOMPARE(f.form().NewForm->NewEdit->text(), fromMenu);
    QCOMPARE(f.dialogs().errors(), QStringList());
}

void TestMainKeys::outputShowsFromItsFirstLine_data()
{
    // how picks the branch in the test; the row without a command is the contrast, where the pane
    // scrolls down with the caret.
    QTest::addColumn<QString>("how");
    QTest::newRow("count_chars>> and Enter") << u"enter"_qs;
    QTest::newRow("文字数を数える in the menu") << u"menu"_qs;
    QTest::newRow("Enter without a command follows the caret") << u"no command"_qs;
}

void TestMainKeys::outputShowsFromItsFirstLine()
{
    QFETCH(QString, how);
    MainFormFixture f;
    f.form().resize(480, 420);
    f.form().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.form()));
    f.form().Splitter1->setSizes({340, 36}); // about two lines
    f.text().setText(u"一行目\r\n二行目"_qs);
    RichEdit& pane = f.command();
    if (how == u"enter") {
        f.runCommand(u"count_chars>>"_qs);
    } else if (how == u"menu") {
        // Five lines with the caret on the last leave the pane scrolled down before the item runs,
        // so its output has something to reset.
        pane.setText(u"a\r\nb\r\nc\r\nd\r\ne"_qs);
        pane.moveCursor(QTextCursor::End);
        f.form().CountChars->trigger();
    } else {
        f.runCommand(u"a\r\nb\r\nc\r\nd\r\ne"_qs);
    }
    QCoreApplication::processEvents();
    // Output that fits the pane would show its first line wherever the code scrolled, so it has to
    // overflow.
    QVERIFY(pane.document()->blockCount() >= 4);
    QVERIFY2(pane.verticalScrollBar()->maximum() > 0, "the output fits the pane: nothing to show");
    // The line at the pane's top left.
    const QTextBlock top = pane.cursorForPosition(QPoint(0, 0)).block();
    const int first = top.blockNumber();
    if (how == u"no command") {
        QVERIFY(first > 0);
    } else {
        QCOMPARE(first, 0);
        // Block 0 can be at the top while partly scrolled out, so the bar has to be at its minimum
        // as well.
        QCOMPARE(pane.verticalScrollBar()->value(), pane.verticalScrollBar()->minimum());
        QVERIFY(top.text().startsWith(u"文字数"_qs));
    }
}

QTEST_MAIN(TestMainKeys)
#include "tst_main_keys.moc"
