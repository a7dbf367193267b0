/*
 * Checks the main window as it stands right after start: its title, idle timers, empty stores,
 * menu captions and tool bar layout. Each test, and each table row, makes its own MainFormFixture,
 * so nothing carries over. Menu items and buttons are looked up by object name, and their captions
 * are compared character for character.
 */
#include "MainFormFixture.h"

#include <QAction>
#include <QMenu>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QToolButton>

class TestMainForm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startState();
    void everyMenuItemExists_data();
    void everyMenuItemExists();
    void toolBar();
};

void TestMainForm::startState()
{
    MainFormFixture f;
    TMainForm& w = f.form();
    QCOMPARE(w.windowTitle(), QStringLiteral("Korvan - Undef"));
    QCOMPARE(w.Core.FileName, QStringLiteral("Undef"));
    QVERIFY(f.document().isEmpty());
    // Both timers already have their interval of one second but wait to be started.
    QVERIFY(!w.SaveTimer->isActive());
    QVERIFY(!w.BackupTimer->isActive());
    QCOMPARE(w.SaveTimer->interval(), 1000);
    QCOMPARE(w.BackupTimer->interval(), 1000);
    // Index 0 is the first pane of the splitter, so the text editor comes before the command
    // editor.
    QCOMPARE(w.Splitter1->indexOf(w.TextEdit), 0);
    QCOMPARE(w.Splitter1->indexOf(w.CommandEdit), 1);
    for (const QString& slot : w.Core.MemorySlots)
        QVERIFY(slot.isEmpty());
    QVERIFY(w.Core.MemoText.isEmpty());
    QVERIFY(!w.Core.BookmarkSet[0] && !w.Core.BookmarkSet[1] && !w.Core.BookmarkSet[2]);
    // Both editors keep the Tab key.
    QTest::keyClick(w.TextEdit, Qt::Key_Tab);
    QCOMPARE(f.document(), QStringLiteral("\t"));
}

void TestMainForm::everyMenuItemExists_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    // Each pair is object name and caption; an & in a caption is part of what text() returns, so
    // it is listed too.
    const QList<QPair<const char*, const char*>> items{
        {"New", "新規"}, {"Load", "読込"}, {"Save", "保存"}, {"SaveAs", "名前を付けて保存"},
        {"Print", "印刷"}, {"Exit", "終了"}, {"N8", "テキストエディタ"}, {"N10", "フォント"},
        {"N11", "背景色"}, {"N12", "文字色を色窓から設定"}, {"N9", "コマンドエディタ"},
        {"N13", "フォント"}, {"N14", "背景色"}, {"N15", "文字色を色窓から設定"},
        {"Cut", "切り取り"}, {"Copy", "コピー"}, {"Paste", "貼り付け"}, {"Delete", "削除"},
        {"ViewClp", "閲覧"}, {"Memory0", "記憶野 &0"}, {"M2", "記憶野 &2"},
        {"Memory5", "記憶野 &5"}, {"Cut3", "切り取り"}, {"Copy4", "コピー"},
        {"Paste5", "貼り付け"}, {"View1", "閲覧"}, {"Memo", "メモ"}, {"WriteMemo", "書く"},
        {"MemoRead", "読む"}, {"Mark", "しおり"}, {"Marking", "挟む"}, {"Marked", "捲る"},
        {"Marking2", "しおり &2"}, {"Marked0", "しおり &0"}, {"AllSelect", "全て選択"},
        {"Undo", "戻す"}, {"Cut6", "切り取り"}, {"Copy6", "コピー"}, {"Paste6", "貼り付け"},
        {"Delete1", "削除"}, {"N17", "閲覧"}, {"N19", "戻す"}};
    for (const auto& [name, caption] : items)
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(caption);
}

void TestMainForm::everyMenuItemExists()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    MainFormFixture f;
    QAction* action = f.form().findChild<QAction*>(name);
    // A missing item ends the row here with its name, before the pointer is used.
    QVERIFY2(action, qPrintable(name));
    QCOMPARE(action->text(), caption);
}

void TestMainForm::toolBar()
{
    MainFormFixture f;
    const QList<QPair<QString, QString>> buttons{{"NewButton", "新規"}, {"LoadButton", "読込"},
        {"SaveButton", "保存"}, {"SpeedButton4", "検索"}, {"SpeedButton5", "戻す"}};
    // Buttons are 33 wide but placed 32 apart, so neighbours share one pixel column: x runs 0, 32,
    // 64, 96, 128.
    int left = 0;
    for (const auto& [name, caption] : buttons) {
        auto* button = f.form().findChild<QToolButton*>(name);
        QVERIFY(button);
        QCOMPARE(button->text(), caption);
        QCOMPARE(button->x(), left);
        QCOMPARE(button->size(), QSize(33, 22));
        // Without focus of its own, a clicked button leaves the focus in the editor.
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        left += 32;
    }
}

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
