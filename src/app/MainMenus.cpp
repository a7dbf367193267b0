/*
 * Builds the main window's menu bar, its two popup menus and its keyboard shortcuts. Small helpers
 * create each item, separator and submenu and give it an object name; the results are kept in
 * members of the form. Handlers without an argument are connected by addItem, while those that
 * take a slot or bookmark number are connected in the loops that create their items. In both cases
 * the call runs inside guarded. The shortcuts hold no logic of their own for saving, loading or
 * printing: they click a button or trigger a menu item.
 */
#include "app/TMainForm.h"

#include "platform/Guard.h"
#include "tools/TSearchForm.h"

#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QToolButton>

// Pass a null handler for an item that the caller connects itself or that needs no action. The
// menu owns the action, so the returned pointer is valid only as long as the menu lives.
QAction* TMainForm::addItem(QMenu* menu, const QString& caption, const char* name,
                            void (TMainForm::*handler)())
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    // Qt does not support exceptions leaving a slot, so the handler is called through guarded
    // instead of being connected directly. The handler pointer is captured by value because the
    // lambda outlives this call.
    if (handler)
        connect(action, &QAction::triggered, this,
                [this, handler] { guarded(m_dialogs, [&] { (this->*handler)(); }); });
    return action;
}

QAction* TMainForm::addSeparator(QMenu* menu, const char* name)
{
    QAction* action = menu->addSeparator();
    action->setObjectName(QLatin1String(name));
    return action;
}

// Accepts a menu or a menu bar as parent. Giving QMenu a parent only settles ownership; the
// addMenu call is what makes it appear. With another kind of widget the menu is created and owned
// but attached nowhere.
QMenu* TMainForm::addSubmenu(QWidget* parent, const QString& caption, const char* name)
{
    auto* menu = new QMenu(caption, parent);
    menu->setObjectName(QLatin1String(name));
    // The menu and the action that opens it share one name, so a search by name has to state
    // whether it wants the QMenu or the QAction.
    menu->menuAction()->setObjectName(QLatin1String(name));
    if (auto* parentMenu = qobject_cast<QMenu*>(parent))
        parentMenu->addMenu(menu);
    else if (auto* bar = qobject_cast<QMenuBar*>(parent))
        bar->addMenu(menu);
    return menu;
}

// Entries appear in the order they are added, so moving a line here moves the item on screen.
void TMainForm::createMainMenu()
{
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    setMenuBar(MainMenu1);

    File = addSubmenu(MainMenu1, QStringLiteral("ファイル"), "File");
    New = addItem(File, QStringLiteral("新規"), "New", &TMainForm::NewClick);
    Load = addItem(File, QStringLiteral("読込"), "Load", &TMainForm::LoadClick);
    Save = addItem(File, QStringLiteral("保存"), "Save", &TMainForm::SaveClick);
    SaveAs = addItem(File, QStringLiteral("名前を付けて保存"), "SaveAs", &TMainForm::SaveAsClick);
    N6 = addSeparator(File, "N6");
    Print = addItem(File, QStringLiteral("印刷"), "Print", &TMainForm::PrintClick);
    N7 = addSeparator(File, "N7");
    Exit = addItem(File, QStringLiteral("終了"), "Exit", &TMainForm::ExitClick);

    Show = addSubmenu(MainMenu1, QStringLiteral("表示"), "Show");
    N8 = addSubmenu(Show, QStringLiteral("テキストエディタ"), "N8");
    N10 = addItem(N8, QStringLiteral("フォント"), "N10", &TMainForm::N10Click);
    N11 = addItem(N8, QStringLiteral("背景色"), "N11", &TMainForm::N11Click);
    N12 = addItem(N8, QStringLiteral("文字色を色窓から設定"), "N12", &TMainForm::N12Click);
    N9 = addSubmenu(Show, QStringLiteral("コマンドエディタ"), "N9");
    N13 = addItem(N9, QStringLiteral("フォント"), "N13", &TMainForm::N13Click);
    N14 = addItem(N9, QStringLiteral("背景色"), "N14", &TMainForm::N14Click);
    N15 = addItem(N9, QStringLiteral("文字色を色窓から設定"), "N15", &TMainForm::N15Click);

    Tools = addSubmenu(MainMenu1, QStringLiteral("ツール"), "Tools");
    CheckSjis = addItem(Tools, QStringLiteral("保存できない文字を調べる (check_sjis)"), "CheckSjis",
                        &TMainForm::CheckSjisClick);
    CountChars = addItem(Tools, QStringLiteral("文字数を数える (count_chars)"), "CountChars",
                         &TMainForm::CountCharsClick);
    Zenkaku = addItem(Tools, QStringLiteral("選択範囲を全角にする (zenkaku)"), "Zenkaku",
                      &TMainForm::ZenkakuClick);
    Hankaku = addItem(Tools, QStringLiteral("選択範囲を半角にする (hankaku)"), "Hankaku",
                      &TMainForm::HankakuClick);
    Find = addItem(Tools, QStringLiteral("選択した語を探す (find)"), "Find", &TMainForm::FindClick);
    CheckStyle = addItem(Tools, QStringLiteral("文体を調べる (check_style)"), "CheckStyle",
                         &TMainForm::CheckStyleClick);
    Genko = addItem(Tools, QStringLiteral("原稿用紙"), "Genko", &TMainForm::GenkoClick);
    CommandList = addItem(Tools, QStringLiteral("コマンド一覧 (command_list)"), "CommandList",
                          &TMainForm::CommandListClick);
}

// The keys every editor has. They act as the buttons and items do; the menus keep their
// captions, which show no keys.
void TMainForm::createShortcuts()
{
    // The act parameter is auto because every lambda passed in has its own type. With auto-repeat
    // off, holding the keys down acts once, so a held Ctrl+S does not save again and again.
    const auto bind = [this](QKeyCombination keys, const char* name, auto act) {
        auto* shortcut = new QShortcut(QKeySequence(keys), this);
        shortcut->setObjectName(QLatin1String(name));
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setAutoRepeat(false);
        connect(shortcut, &QShortcut::activated, this, act);
    };
    // The members are read when the key is pressed, not when it is bound, so the buttons and the
    // Print item must exist by then. Since click() does nothing on a disabled button, disabling
    // the button disables its key too.
    bind(Qt::CTRL | Qt::Key_S, "SaveKey", [this] { SaveButton->click(); });
    bind(Qt::CTRL | Qt::Key_O, "LoadKey", [this] { LoadButton->click(); });
    bind(Qt::CTRL | Qt::Key_N, "NewKey", [this] { NewButton->click(); });
    bind(Qt::CTRL | Qt::Key_P, "PrintKey", [this] { Print->trigger(); });
    bind(Qt::CTRL | Qt::Key_F, "FindKey", [this] {
        // The click comes first, so raising and activating act on the search window as the click
        // has left it.
        SpeedButton4->click();
        SearchForm->raise();
        SearchForm->activateWindow();
    });
}

void TMainForm::createPopupMenus()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Cut = addItem(PopupMenu1, QStringLiteral("切り取り"), "Cut", &TMainForm::CutClick);
    Copy = addItem(PopupMenu1, QStringLiteral("コピー"), "Copy", &TMainForm::CopyClick);
    Paste = addItem(PopupMenu1, QStringLiteral("貼り付け"), "Paste", &TMainForm::PasteClick);
    Delete = addItem(PopupMenu1, QStringLiteral("削除"), "Delete", &TMainForm::DeleteClick);
    ViewClp = addSubmenu(PopupMenu1, QStringLiteral("閲覧"), "ViewClp");
    // Starts with an empty caption and no handler, as do the matching items in the memory slots
    // and in the second popup menu.
    ViewClpv = addItem(ViewClp, QString(), "ViewClpv");
    N1 = addSeparator(PopupMenu1, "N1");

    // The third menu is named "M2", not "Memory2", so these names cannot be built from the index.
    // Code that looks a menu up by name must use the spelling in the table. Each table needs one
    // entry for every pass of the loop below.
    static const char* const memoryNames[6] = {"Memory0", "Memory1", "M2", "Memory3", "Memory4", "Memory5"};
    static const char* const cutNames[6] = {"Cut0", "Cut1", "Cut2", "Cut3", "Cut4", "Cut5"};
    static const char* const copyNames[6] = {"Copy0", "Copy1", "Copy2", "Copy3", "Copy4", "Copy5"};
    static const char* const pasteNames[6] = {"Paste0", "Paste1", "Paste2", "Paste3", "Paste4", "Paste5"};
    static const char* const viewNames[6] = {"View0", "View1", "View2", "View3", "View4", "View5"};
    static const char* const viewvNames[6] = {"View0v", "View1v", "View2v", "View3v", "View4v", "View5v"};
    for (int n = 0; n < 6; ++n) {
        // The & makes the digit the item's access key: for n = 2 the caption ends in "&2" and
        // pressing 2 in the open menu picks it.
        QMenu* slot = addSubmenu(PopupMenu1, QStringLiteral("記憶野 &%1").arg(n), memoryNames[n]);
        MemoryMenus[n] = slot;
        CutSlot[n] = addItem(slot, QStringLiteral("切り取り"), cutNames[n]);
        CopySlot[n] = addItem(slot, QStringLiteral("コピー"), copyNames[n]);
        PasteSlot[n] = addItem(slot, QStringLiteral("貼り付け"), pasteNames[n]);
        ViewSlot[n] = addSubmenu(slot, QStringLiteral("閲覧"), viewNames[n]);
        ViewSlotv[n] = addItem(ViewSlot[n], QString(), viewvNames[n]);
        // Connects a handler that takes the slot number, which addItem's signature cannot carry.
        // Both n and handler are copied into the inner lambda, since it runs long after the loop
        // variable is gone. For n = 3, choosing the paste item calls pasteFromSlot(3).
        auto wire = [this, n](QAction* action, void (TMainForm::*handler)(int)) {
            connect(action, &QAction::triggered, this,
                    [this, n, handler] { guarded(m_dialogs, [&] { (this->*handler)(n); }); });
        };
        wire(CutSlot[n], &TMainForm::cutToSlot);
        wire(CopySlot[n], &TMainForm::copyToSlot);
        wire(PasteSlot[n], &TMainForm::pasteFromSlot);
    }
    N4 = addSeparator(PopupMenu1, "N4");
    Memo = addSubmenu(PopupMenu1, QStringLiteral("メモ"), "Memo");
    WriteMemo = addItem(Memo, QStringLiteral("書く"), "WriteMemo", &TMainForm::WriteMemoClick);
    MemoRead = addItem(Memo, QStringLiteral("読む"), "MemoRead", &TMainForm::MemoReadClick);
    Mark = addSubmenu(PopupMenu1, QStringLiteral("しおり"), "Mark");
    Marking = addSubmenu(Mark, QStringLiteral("挟む"), "Marking");
    Marked = addSubmenu(Mark, QStringLiteral("捲る"), "Marked");
    static const char* const markingNames[3] = {"Marking0", "Marking1", "Marking2"};
    static const char* const markedNames[3] = {"Marked0", "Marked1", "Marked2"};
    // Each bookmark gets two items with the same caption, one in each submenu; the submenu tells
    // them apart. They are added without a handler and connected here with their number, so each
    // trigger makes one call.
    for (int n = 0; n < 3; ++n) {
        MarkingItems[n] = addItem(Marking, QStringLiteral("しおり &%1").arg(n), markingNames[n]);
        MarkedItems[n] = addItem(Marked, QStringLiteral("しおり &%1").arg(n), markedNames[n]);
        connect(MarkingItems[n], &QAction::triggered, this,
                [this, n] { guarded(m_dialogs, [&] { markingClick(n); }); });
        connect(MarkedItems[n], &QAction::triggered, this,
                [this, n] { guarded(m_dialogs, [&] { markedClick(n); }); });
    }
    N2 = addSeparator(PopupMenu1, "N2");
    AllSelect = addItem(PopupMenu1, QStringLiteral("全て選択"), "AllSelect", &TMainForm::AllSelectClick);
    N3 = addSeparator(PopupMenu1, "N3");
    Undo = addItem(PopupMenu1, QStringLiteral("戻す"), "Undo", &TMainForm::UndoClick);

    // A second, shorter menu with handlers of its own. Cut6, Copy6 and Paste6 continue the
    // numbering of the slot items but are not a seventh slot: their handlers take no number, and
    // the slot loop must not reach them.
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Cut6 = addItem(PopupMenu2, QStringLiteral("切り取り"), "Cut6", &TMainForm::Cut6Click);
    Copy6 = addItem(PopupMenu2, QStringLiteral("コピー"), "Copy6", &TMainForm::Copy6Click);
    Paste6 = addItem(PopupMenu2, QStringLiteral("貼り付け"), "Paste6", &TMainForm::Paste6Click);
    Delete1 = addItem(PopupMenu2, QStringLiteral("削除"), "Delete1", &TMainForm::Delete1Click);
    N17 = addSubmenu(PopupMenu2, QStringLiteral("閲覧"), "N17");
    ViewClpv2 = addItem(N17, QString(), "ViewClpv2");
    N18 = addSeparator(PopupMenu2, "N18");
    N19 = addItem(PopupMenu2, QStringLiteral("戻す"), "N19", &TMainForm::N19Click);
}
