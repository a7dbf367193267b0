#include "app/TMainForm.h"

#include "core/Messages.h"
#include "document/CrashJournal.h"
#include "document/DocumentGuard.h"
#include "document/DocumentLoader.h"
#include "document/WriteLeftovers.h"
#include "platform/AtomicWrite.h"
#include "platform/Guard.h"
#include "platform/RichEdit.h"
#include "tools/TNewForm.h"
#include "tools/TPrintForm.h"
#include "tools/TSearchForm.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

template <typename F> void TMainForm::run(F&& handler)
{
    guarded(m_dialogs, std::forward<F>(handler));
    // A save that found a killed save's safety copy kept it under a name of its own: told here.
    if (const QString notice = takeKeptCopiesNotice(); !notice.isEmpty())
        m_dialogs.message(notice);
}

TMainForm::TMainForm(const ProgramFolder& folder, Dialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), Folder(folder), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Korvan"));
    QFont font(Messages::DesignFont);
    font.setPixelSize(12);
    setFont(font);
    setGeometry(282, 140, 388, 428);
    if (!m_dialogs.parentWidget())
        m_dialogs.setParentWidget(this);
    setSafetyCopyFolder(Folder.file(QStringLiteral("recovery/")));

    Remembered.OpenDialog1.filters = {QStringLiteral("txt (*.txt)"),
                                      QStringLiteral("txt/html (*.txt *.html *.htm)"),
                                      QStringLiteral("all (*)")};
    Remembered.SaveDialog1.filters = Remembered.OpenDialog1.filters;
    Remembered.SaveDialog1.fileName = QStringLiteral("undef.txt");
    Remembered.FontDialog1Font = font;
    Remembered.FontDialog1Color = palette().color(QPalette::WindowText);
    Remembered.ColorDialog1Color = Qt::black;

    createControls();
    m_guard = std::make_unique<DocumentGuard>(*TextEdit);
    m_context.reset(new EditorContext{State, Core, *TextEdit, *CommandEdit, *SaveTimer, *BackupTimer,
                                      Folder, m_dialogs, Remembered, *m_guard});
    createJournal();
    createLoader();
    createMainMenu();
    createShortcuts();
    createPopupMenus();
    run([this] { FormCreate(); });
    createToolWindows();
    offerRecovery();
}

TMainForm::~TMainForm()
{
    Loader->cancel();
    // Before the editor and the state it reads from go; the journal stays on disk.
    delete Journal;
    Journal = nullptr;
    if (m_dialogs.parentWidget() == this)
        m_dialogs.setParentWidget(nullptr);
}

void TMainForm::createControls()
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel1 = new QWidget(central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(25);
    auto makeButton = [this](int left, const QString& caption, const char* name,
                             void (TMainForm::*handler)()) {
        auto* button = new QToolButton(Panel1);
        button->setObjectName(QLatin1String(name));
        button->setText(caption);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setGeometry(left, 1, 33, 22);
        connect(button, &QToolButton::clicked, this, [this, handler] { run([&] { (this->*handler)(); }); });
        return button;
    };
    NewButton = makeButton(0, QStringLiteral("新規"), "NewButton", &TMainForm::NewButtonClick);
    LoadButton = makeButton(32, QStringLiteral("読込"), "LoadButton", &TMainForm::LoadButtonClick);
    SaveButton = makeButton(64, QStringLiteral("保存"), "SaveButton", &TMainForm::SaveButtonClick);
    SpeedButton4 = makeButton(96, QStringLiteral("検索"), "SpeedButton4", &TMainForm::SpeedButton4Click);
    SpeedButton5 = makeButton(128, QStringLiteral("戻す"), "SpeedButton5", &TMainForm::SpeedButton5Click);
    layout->addWidget(Panel1);

    Splitter1 = new QSplitter(Qt::Vertical, central);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(3);
    Splitter1->setOpaqueResize(false); // the border moves when the button is released
    Splitter1->setChildrenCollapsible(false);

    TextEdit = new RichEdit(Splitter1);
    TextEdit->setObjectName(QStringLiteral("TextEdit"));
    CommandEdit = new RichEdit(Splitter1);
    CommandEdit->setObjectName(QStringLiteral("CommandEdit"));
    CommandEdit->setMinimumHeight(30);
    // A screen reader tells the two apart by these.
    TextEdit->setAccessibleName(QStringLiteral("本文"));
    CommandEdit->setAccessibleName(QStringLiteral("コマンド"));
    Splitter1->addWidget(TextEdit);
    Splitter1->addWidget(CommandEdit);
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    Splitter1->setSizes({300, 83});
    layout->addWidget(Splitter1, 1);
    setCentralWidget(central);

    // Only a scratch field for reading the clipboard; never shown. A window of its own that
    // never opens, so that screen readers do not find it among the controls.
    ClpEdit = new QLineEdit(central);
    ClpEdit->setObjectName(QStringLiteral("ClpEdit"));
    ClpEdit->setWindowFlag(Qt::Window);
    ClpEdit->setGeometry(440, 0, 17, 20);
    ClpEdit->hide();

    // Where the load progress shows; a load and this notice never show together.
    LongLineNotice = new QLabel(QStringLiteral("長い行は折り返して表示"), Panel1);
    LongLineNotice->setObjectName(QStringLiteral("LongLineNotice"));
    LongLineNotice->setGeometry(168, 3, 200, 19);
    LongLineNotice->setToolTip(QStringLiteral(
        "10,000 文字を超える行があるため、折り返しがオフ (wrap_t=manual) でも折り返して表示して"
        "います。ファイルの内容や行の数え方は変わりません。"));
    LongLineNotice->hide();
    connect(TextEdit, &RichEdit::wrapForcedChanged, this, [this] {
        LongLineNotice->setVisible(TextEdit->isWrapForced() && !TextEdit->isLoading());
    });

    setTabOrder(TextEdit, CommandEdit);
    TextEdit->onMouseDown = [this](QMouseEvent* e) { run([&] { TextEditMouseDown(e); }); };
    CommandEdit->onMouseDown = [this](QMouseEvent* e) { run([&] { CommandEditMouseDown(e); }); };
    CommandEdit->onKeyDown = [this](QKeyEvent* e) { return CommandEditKeyDown(e); };
    TextEdit->onFilesDropped = [this](const QStringList& paths) { run([&] { filesDropped(paths); }); };
    // Shown only while the pane is empty, never part of its text.
    CommandEdit->setPlaceholderText(
        QStringLiteral("コマンドを入力して Enter で実行 (一覧は command_list>>)"));
    // The menus open only from the mouse-press handlers.
    TextEdit->setContextMenuPolicy(Qt::PreventContextMenu);
    CommandEdit->setContextMenuPolicy(Qt::PreventContextMenu);

    SaveTimer = new QTimer(this);
    SaveTimer->setObjectName(QStringLiteral("SaveTimer"));
    SaveTimer->setInterval(1000);
    connect(SaveTimer, &QTimer::timeout, this, [this] { run([this] { SaveTimerTimer(); }); });
    BackupTimer = new QTimer(this);
    BackupTimer->setObjectName(QStringLiteral("BackupTimer"));
    BackupTimer->setInterval(1000);
    connect(BackupTimer, &QTimer::timeout, this, [this] { run([this] { BackupTimerTimer(); }); });
}

void TMainForm::createToolWindows()
{
    SearchForm = new TSearchForm(context(), this);
    NewForm = new TNewForm(State, Viewers, this);
    PrintForm = new TPrintForm(context(), this);
}

void TMainForm::setTitle()
{
    QString title = QStringLiteral("Korvan - ") + fileNamePart(Core.FileName);
    if (!Core.convertedFrom.isEmpty())
        title += QStringLiteral("（%1 から変換）").arg(Core.convertedFrom);
    setWindowTitle(title);
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    bool mayClose = false;
    run([&] { mayClose = FormClose(); });
    if (mayClose) {
        // Changes that no question offered to save stay for the next start to offer; those
        // the user chose not to save in 終了 go.
        const bool unsaved = Loader->isLoading() ? m_replacesChanges : TextEdit->isModified();
        // The window goes, and a load still running with it.
        Loader->cancel();
        if (unsaved && !m_discardAtQuit)
            Journal->leave(JournalLeft::AtQuit);
        else
            Journal->discard();
        event->accept();
    } else {
        event->ignore();
    }
}
