#include "app/TMainForm.h"
#include "document/DocumentFile.h"
#include "platform/Guard.h"
#include "platform/RichEdit.h"

#include <QFileInfo>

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

} // namespace

// FileName takes a chosen path only after the file is written: a timer tick while a question
// waits would otherwise write to a file the user may still decline, and a failed write must
// not give the document a name it was never saved under.

void TMainForm::NewButtonClick()
{
    const bool modified = TextEdit->isModified();
    if (Core.isUntitled()) {
        if (modified) {
            switch (dialogs().confirm(kModifiedQuestion, Dialogs::Buttons::YesNoCancel)) {
            case Dialogs::Answer::Yes:
                if (const std::optional<QString> path = chooseSaveName(*this)) {
                    if (!QFileInfo::exists(*path) || askOverwrite(dialogs())) {
                        writeEditorDocument(*TextEdit, *path);
                        TextEdit->clearText();
                    }
                }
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
    const qsizetype invalidBytes = loadDocumentFile(*TextEdit, path);
    Core.FileName = path;
    setTitle();
    TextEdit->setModified(false);
    if (invalidBytes > 0)
        dialogs().message(
            QStringLiteral("このファイルには Shift_JIS として読めないバイトが %1 個あります。"
                           "そのバイトは保存するときに元のまま書き戻します。")
                .arg(invalidBytes));
}

void TMainForm::SaveButtonClick()
{
    if (Core.isUntitled()) {
        SaveAsClick();
        return;
    }
    writeEditorDocument(*TextEdit, Core.FileName);
    TextEdit->setModified(false);
}

void TMainForm::SaveAsClick()
{
    const std::optional<QString> path = chooseSaveName(*this);
    if (!path)
        return;
    if (QFileInfo::exists(*path) && !askOverwrite(dialogs()))
        return;
    writeEditorDocument(*TextEdit, *path);
    Core.FileName = *path;
    setTitle();
    TextEdit->setModified(false);
}

void TMainForm::ExitClick()
{
    if (TextEdit->isModified()) {
        if (dialogs().confirm(kModifiedQuestion, Dialogs::Buttons::YesNo) == Dialogs::Answer::Yes) {
            if (Core.isUntitled()) {
                const std::optional<QString> path = chooseSaveName(*this);
                if (!path)
                    return;
                if (QFileInfo::exists(*path) && !askOverwrite(dialogs()))
                    return;
                writeEditorDocument(*TextEdit, *path);
                Core.FileName = *path;
            } else {
                writeEditorDocument(*TextEdit, Core.FileName);
            }
            TextEdit->setModified(false);
        }
    }
    close();
}
