#pragma once

#include "core/EditorContext.h"
#include "document/EncodingDetection.h"
#include "document/TickWriter.h"
#include "tools/ViewerList.h"

#include <QMainWindow>
#include <array>
#include <memory>

class CrashJournal;
class DocumentGuard;
class DocumentLoader;
class QAction;
class QLineEdit;
class QMenu;
class QMenuBar;
class QLabel;
class QProgressBar;
class QSplitter;
class QTimer;
class QToolButton;
class RichEdit;
class TNewForm;
class TPrintForm;
class TManuscriptForm;
class TSearchForm;

// The main window: tool bar, text editor, splitter, command editor, menus and timers.
//
// The constructor builds the controls and menus and wires them to the handlers. The handlers
// keep the names users of the design know; each is defined in the folder of the subsystem it
// belongs to, stays short and hands context() to that folder's code. Nothing outside app/ and
// the handler files sees this class.
class TMainForm : public QMainWindow
{
    Q_OBJECT
public:
    TMainForm(const ProgramFolder& folder, Dialogs& dialogs, QWidget* parent = nullptr);
    ~TMainForm() override;

    // --- state -----------------------------------------------------------------------------
    EditorState State;
    KorvanCore& Core = State.core;
    const ProgramFolder Folder;
    Dialogs& dialogs() const { return m_dialogs; }
    // The dialogs' memory between uses in this run.
    DialogMemory Remembered;
    // What commands, tool windows and helpers act on; built once, with the controls.
    EditorContext& context() const { return *m_context; }

    // --- controls --------------------------------------------------------------------------
    QWidget* Panel1 = nullptr;
    QToolButton* NewButton = nullptr;
    QToolButton* LoadButton = nullptr;
    QToolButton* SaveButton = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    QToolButton* SpeedButton5 = nullptr;
    RichEdit* TextEdit = nullptr;
    QSplitter* Splitter1 = nullptr;
    RichEdit* CommandEdit = nullptr;
    QLineEdit* ClpEdit = nullptr;
    QTimer* SaveTimer = nullptr;
    QTimer* BackupTimer = nullptr;
    // Large files load in steps; the bar in the tool bar shows how far while they do.
    DocumentLoader* Loader = nullptr;
    // Journals the text editor's unsaved changes, offered back after a run that ended without
    // a confirmed quit.
    CrashJournal* Journal = nullptr;
    QProgressBar* LoadProgress = nullptr;
    // Shown while lines over RichEdit::kLongLine make the text editor wrap against its setting.
    QLabel* LongLineNotice = nullptr;

    // --- menus (object names as the design names them) -------------------------------------
    QMenuBar* MainMenu1 = nullptr;
    QMenu* File = nullptr;
    QAction *New = nullptr, *Load = nullptr, *Save = nullptr, *SaveAs = nullptr;
    QAction *N6 = nullptr, *Print = nullptr, *N7 = nullptr, *Exit = nullptr;
    QMenu* Show = nullptr;
    QMenu *N8 = nullptr, *N9 = nullptr;
    QAction *N10 = nullptr, *N11 = nullptr, *N12 = nullptr;
    QAction *N13 = nullptr, *N14 = nullptr, *N15 = nullptr;
    QMenu* Tools = nullptr; // the writer's tools, the same as their commands
    QAction *CheckSjis = nullptr, *CountChars = nullptr, *Zenkaku = nullptr, *Hankaku = nullptr;
    QAction *Find = nullptr, *CheckStyle = nullptr;
    QAction* Genko = nullptr;
    QAction* CommandList = nullptr;

    QMenu* PopupMenu1 = nullptr;
    QAction *Cut = nullptr, *Copy = nullptr, *Paste = nullptr, *Delete = nullptr;
    QMenu* ViewClp = nullptr;
    QAction* ViewClpv = nullptr;
    QAction* N1 = nullptr;
    std::array<QMenu*, 6> MemoryMenus{};  // Memory0, Memory1, M2, Memory3, Memory4, Memory5
    std::array<QAction*, 6> CutSlot{};    // Cut0 .. Cut5
    std::array<QAction*, 6> CopySlot{};   // Copy0 .. Copy5
    std::array<QAction*, 6> PasteSlot{};  // Paste0 .. Paste5
    std::array<QMenu*, 6> ViewSlot{};     // View0 .. View5
    std::array<QAction*, 6> ViewSlotv{};  // View0v .. View5v
    QAction* N4 = nullptr;
    QMenu* Memo = nullptr;
    QAction *WriteMemo = nullptr, *MemoRead = nullptr;
    QMenu *Mark = nullptr, *Marking = nullptr, *Marked = nullptr;
    std::array<QAction*, 3> MarkingItems{}; // Marking0 .. Marking2
    std::array<QAction*, 3> MarkedItems{};  // Marked0 .. Marked2
    QAction *N2 = nullptr, *AllSelect = nullptr, *N3 = nullptr, *Undo = nullptr;

    QMenu* PopupMenu2 = nullptr;
    QAction *Cut6 = nullptr, *Copy6 = nullptr, *Paste6 = nullptr, *Delete1 = nullptr;
    QMenu* N17 = nullptr;
    QAction *ViewClpv2 = nullptr, *N18 = nullptr, *N19 = nullptr;

    // --- tool windows ----------------------------------------------------------------------
    TSearchForm* SearchForm = nullptr;
    ViewerList Viewers;
    TNewForm*& NewForm = Viewers.newest; // the newest viewer window
    TPrintForm* PrintForm = nullptr;
    TManuscriptForm* ManuscriptForm = nullptr; // made when first opened

    // False when the settings file could not be created: the run keeps no settings.
    bool SettingsKept = true;
    // Left and Top as read at start, written back where the window system tells no positions.
    QPoint ReadPosition;

    // Sets the caption from FileName.
    void setTitle();

    // --- handlers --------------------------------------------------------------------------
    void FormCreate();                      // app/Settings
    bool FormClose();                       // app: true when the window may close

    void NewButtonClick();                  // document/FileHandlers
    void LoadButtonClick();
    void openDocument(const QString& path); // LoadButtonClick once a file is chosen
    // Files dropped on the text editor: the first opens as "読込" opens it.
    void filesDropped(const QStringList& paths);
    // Once it is in: bytes as read (what the crash journal starts from), decoded as encoding
    // (None: CP932 or RTF).
    void documentLoaded(const QString& path, qsizetype invalidBytes, const QByteArray& bytes,
                        ForeignEncoding encoding = ForeignEncoding::None);
    void offerRecovery();                   // document/JournalHandlers, at start
    // A journal's document is in: named name, its base decoded as encoding (a ForeignEncoding).
    void documentRestored(const QString& name, qint64 encoding);
    // The file named on the command line: opened as "読込" would, errors shown in the guard;
    // not over a document restored from a journal.
    void openAtStart(const QString& path);
    void SaveButtonClick();
    void NewClick() { NewButtonClick(); }
    void LoadClick() { LoadButtonClick(); }
    void SaveClick() { SaveButtonClick(); }
    void SaveAsClick();
    void ExitClick();

    void SaveTimerTimer();                  // document/BackupHandlers
    void BackupTimerTimer();

    bool CommandEditKeyDown(QKeyEvent* event); // command/CommandHandlers: true consumes the key
    void openViewerFor(const QString& commandResult); // tools/ViewerHandlers
    void openManuscript();                            // tools/ManuscriptHandlers

    void TextEditMouseDown(QMouseEvent* event);    // editing/ContextMenuHandlers
    void CommandEditMouseDown(QMouseEvent* event);
    void refreshPreviews();

    void CutClick();                        // editing/ClipboardHandlers
    void CopyClick();
    void PasteClick();
    void DeleteClick();
    void Cut6Click();
    void Copy6Click();
    void Paste6Click();
    void Delete1Click();
    void cutToSlot(int slot);               // editing/SlotHandlers (Cut0Click .. Cut5Click)
    void copyToSlot(int slot);              // Copy0Click .. Copy5Click
    void pasteFromSlot(int slot);           // Paste0Click .. Paste5Click

    void WriteMemoClick();                  // editing/MemoBookmarkHandlers
    void MemoReadClick();
    void markingClick(int bookmark);        // Marking0Click .. Marking2Click
    void markedClick(int bookmark);         // Marked0Click .. Marked2Click
    void AllSelectClick();
    void UndoClick();
    void N19Click();
    void SpeedButton5Click();

    void N10Click();                        // editing/AppearanceHandlers
    void N11Click();
    void N12Click();
    void N13Click();
    void N14Click();
    void N15Click();

    void CheckSjisClick();                  // command/WriterHandlers
    void CountCharsClick();
    void GenkoClick();
    void ZenkakuClick();
    void HankakuClick();
    void FindClick();
    void CheckStyleClick();
    void CommandListClick();

    void SpeedButton4Click();               // tools/SearchHandlers
    void PrintClick();                      // tools/PrintHandlers

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void createMainMenu();   // app/MainMenus
    void createPopupMenus(); // app/MainMenus
    void createToolWindows();
    void createLoader();     // document/FileHandlers
    void createJournal();    // document/JournalHandlers
    void createShortcuts();  // app/MainMenus
    // The text is about to be replaced by a file's: modified, it stays in its journal.
    void keepReplacedChanges(bool modified); // document/FileHandlers
    // Runs a handler inside the error guard.
    template <typename F> void run(F&& handler);
    QAction* addItem(QMenu* menu, const QString& caption, const char* name,
                     void (TMainForm::*handler)() = nullptr);
    QAction* addSeparator(QMenu* menu, const char* name);
    QMenu* addSubmenu(QWidget* parent, const QString& caption, const char* name);

    Dialogs& m_dialogs;
    // The file loading in steps replaces unsaved changes.
    bool m_replacesChanges = false;
    // In 終了 the user chose not to save the changes: the quit lets them go.
    bool m_discardAtQuit = false;
    std::unique_ptr<DocumentGuard> m_guard;
    std::unique_ptr<EditorContext> m_context;
    // Each timer reports a failing write once, not at every tick.
    TickWriter m_saveTicks;
    TickWriter m_backupTicks;
};
