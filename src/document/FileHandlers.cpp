#include "app/TMainForm.h"
#include "command/ReadOnlyGuard.h"
#include "document/DocumentFile.h"
#include "document/DocumentLoader.h"
#include "platform/Guard.h"
#include "platform/RichEdit.h"
#include "tools/TPrintForm.h"

#include <QFileInfo>
#include <QProgressBar>

namespace {

const QString kModifiedQuestion = QStringLiteral("テキストが変更されています。保存しますか?");
const QString kOverwriteQuestion =
    QStringLiteral("既に同名のファイルが存在します。\n上書きしますか?");

bool askOverwrite(Dialogs& dialogs)
{
    return dialogs.confirm(kOverwriteQuestion, Dialogs::Buttons::YesNo) == Dialogs::Answer::Yes;
}

// The save dialog remembers the last name chosen in this run.
std::optional<QString> chooseSaveName(TMainForm& form)
{
    std::optional<QString> chosen = form.dialogs().saveFileName(form.SaveDialog1);
    if (chosen)
        form.SaveDialog1.fileName = *chosen;
    return chosen;
}

// Writes the editor's text under a name the user chooses, confirming an overwrite; the name,
// or nullopt when the user declined.
std::optional<QString> saveUnderChosenName(TMainForm& form)
{
    const std::optional<QString> path = chooseSaveName(form);
    if (!path)
        return std::nullopt;
    if (QFileInfo::exists(*path) && !askOverwrite(form.dialogs()))
        return std::nullopt;
    writeEditorDocument(*form.TextEdit, *path);
    return path;
}

} // namespace

// FileName takes a chosen path only after the file is written: a timer tick while a question
// waits would otherwise write to a file the user may still decline, and a failed write must
// not give the document a name it was never saved under.

// While a file loads, the editor holds part of it: new, open and save wait for it.

void TMainForm::NewButtonClick()
{
    requireLoaded(*TextEdit);
    const bool modified = TextEdit->isModified();
    if (Core.isUntitled()) {
        if (modified) {
            switch (dialogs().confirm(kModifiedQuestion, Dialogs::Buttons::YesNoCancel)) {
            case Dialogs::Answer::Yes:
                if (saveUnderChosenName(*this))
                    TextEdit->clearText();
                break;
            case Dialogs::Answer::No:
                TextEdit->clearText();
                break;
            case Dialogs::Answer::Cancel:
                break;
            }
        }
    } else if (!modified) {
        TextEdit->clearText();
        Core.FileName = KorvanCore::Untitled;
    } else {
        switch (dialogs().confirm(kModifiedQuestion, Dialogs::Buttons::YesNoCancel)) {
        case Dialogs::Answer::Yes:
            writeEditorDocument(*TextEdit, Core.FileName);
            Core.FileName = KorvanCore::Untitled;
            TextEdit->clearText();
            break;
        case Dialogs::Answer::No:
            Core.FileName = KorvanCore::Untitled;
            TextEdit->clearText();
            break;
        case Dialogs::Answer::Cancel:
            break;
        }
    }
    setTitle();
}

void TMainForm::LoadButtonClick()
{
    requireLoaded(*TextEdit);
    const std::optional<QString> path = dialogs().openFileName(OpenDialog1);
    if (path)
        openDocument(*path);
}

void TMainForm::openAtStart(const QString& path)
{
    guarded(dialogs(), [&] { openDocument(QFileInfo(path).absoluteFilePath()); });
}

void TMainForm::openDocument(const QString& path)
{
    requireLoaded(*TextEdit);
    if (!Loader->loadsInSteps(path)) {
        documentLoaded(path, loadDocumentFile(*TextEdit, path));
        return;
    }
    // A print lays the live document out again after every change.
    if (PrintForm && PrintForm->printing())
        throw PlatformError(QStringLiteral("印刷中"));
    LoadProgress->setValue(0);
    LoadProgress->show();
    Loader->start(path);
}

void TMainForm::documentLoaded(const QString& path, qsizetype invalidBytes)
{
    Core.FileName = path;
    setTitle();
    TextEdit->setModified(false);
    if (invalidBytes > 0)
        dialogs().message(
            QStringLiteral("このファイルには Shift_JIS として読めないバイトが %1 個あります。"
                           "そのバイトは保存するときに元のまま書き戻します。")
                .arg(invalidBytes));
}

void TMainForm::createLoader()
{
    Loader = new DocumentLoader(*TextEdit, this);
    LoadProgress = new QProgressBar(Panel1);
    LoadProgress->setObjectName(QStringLiteral("LoadProgress"));
    LoadProgress->setGeometry(168, 3, 150, 19);
    LoadProgress->setFormat(QStringLiteral("読込中 %p%"));
    LoadProgress->setFocusPolicy(Qt::NoFocus);
    LoadProgress->hide();
    connect(Loader, &DocumentLoader::progressed, LoadProgress, &QProgressBar::setValue);
    connect(Loader, &DocumentLoader::loaded, this,
            [this](const QString& path, qsizetype invalidBytes) {
                LoadProgress->hide();
                guarded(dialogs(), [&] { documentLoaded(path, invalidBytes); });
            });
    connect(Loader, &DocumentLoader::failed, this, [this](const QString& message) {
        LoadProgress->hide();
        // Failing halfway (out of memory) leaves part of the file: never under its old name.
        if (TextEdit->loadReplacedText()) {
            TextEdit->clearText();
            Core.FileName = KorvanCore::Untitled;
            setTitle();
        }
        guarded(dialogs(), [&] { throw PlatformError(message); });
    });
}

void TMainForm::SaveButtonClick()
{
    requireLoaded(*TextEdit);
    if (Core.isUntitled()) {
        SaveAsClick();
        return;
    }
    writeEditorDocument(*TextEdit, Core.FileName);
    TextEdit->setModified(false);
}

void TMainForm::SaveAsClick()
{
    requireLoaded(*TextEdit);
    const std::optional<QString> path = saveUnderChosenName(*this);
    if (!path)
        return;
    Core.FileName = *path;
    setTitle();
    TextEdit->setModified(false);
}

void TMainForm::ExitClick()
{
    // A file still loading has no changes of the user's yet; closing asks, and stops the load.
    if (!TextEdit->isLoading() && TextEdit->isModified()) {
        if (dialogs().confirm(kModifiedQuestion, Dialogs::Buttons::YesNo) == Dialogs::Answer::Yes) {
            if (Core.isUntitled()) {
                const std::optional<QString> path = saveUnderChosenName(*this);
                if (!path)
                    return;
                Core.FileName = *path;
            } else {
                writeEditorDocument(*TextEdit, Core.FileName);
            }
            TextEdit->setModified(false);
        }
    }
    close();
}
