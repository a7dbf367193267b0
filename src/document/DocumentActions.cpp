/*
 * Carries out new, save, save as and the save before exit by asking the user where needed and
 * writing through writeEditorDocument. A write of kind Save also restarts the crash journal from
 * the written file, so only emptying the editor has to restart it here. A failed write leaves by
 * exception, which skips the steps after it: the name, the modified flag and convertedFrom change
 * only once the file is written.
 */
#include "document/DocumentActions.h"

#include "core/EditorContext.h"
#include "core/Messages.h"
#include "document/CrashJournal.h"
#include "document/DocumentFile.h"
#include "document/DocumentGuard.h"
#include "platform/RichEdit.h"

#include <QFileInfo>

namespace {

const QString kOverwriteQuestion =
    QStringLiteral("既に同名のファイルが存在します。\n上書きしますか?");

bool askOverwrite(Dialogs& dialogs)
{
    return dialogs.confirm(kOverwriteQuestion, Dialogs::Buttons::YesNo) == Dialogs::Answer::Yes;
}

Dialogs::Answer askSave(EditorContext& context, Dialogs::Buttons buttons)
{
    return context.dialogs.confirm(Messages::ModifiedQuestion, buttons);
}

// The editor is empty now, as after a start: its journal so far goes.
void emptied(EditorContext& context)
{
    // Cleared before startClean, which without a path takes the editor's present text as the
    // journal's base: the other way round, that base would be the old text.
    context.textEdit.clearText();
    context.core.convertedFrom.clear();
    if (CrashJournal* journal = CrashJournal::of(context.textEdit))
        journal->startClean();
}

} // namespace

std::optional<QString> saveUnderChosenName(EditorContext& context)
{
    Dialogs::FileRequest& request = context.dialogMemory.SaveDialog1;
    const std::optional<QString> path = context.dialogs.saveFileName(request);
    if (!path)
        return std::nullopt;
    // Set before the overwrite question, so the request keeps the name even when the overwrite is
    // declined or the write fails.
    request.fileName = *path;
    if (QFileInfo::exists(*path) && !askOverwrite(context.dialogs))
        return std::nullopt;
    writeEditorDocument(context.textEdit, *path, DocumentWrite::Save);
    context.core.convertedFrom.clear();
    return path;
}

void newDocument(EditorContext& context)
{
    context.guard.requireLoaded();
    RichEdit& text = context.textEdit;
    KorvanCore& core = context.core;
    const bool modified = text.isModified();
    if (core.isUntitled()) {
        if (!modified)
            return;
        switch (askSave(context, Dialogs::Buttons::YesNoCancel)) {
        case Dialogs::Answer::Yes:
            // FileName is not set to the chosen path, as the document is emptied at once and stays
            // untitled. Without a path the text is left alone.
            if (saveUnderChosenName(context))
                emptied(context);
            break;
        case Dialogs::Answer::No:
            emptied(context);
            break;
        case Dialogs::Answer::Cancel:
            break;
        }
    } else if (!modified) {
        emptied(context);
        core.FileName = KorvanCore::Untitled;
    } else {
        switch (askSave(context, Dialogs::Buttons::YesNoCancel)) {
        case Dialogs::Answer::Yes:
            // Must come first: if it throws, the text and its name are still there.
            writeEditorDocument(text, core.FileName, DocumentWrite::Save);
            core.FileName = KorvanCore::Untitled;
            emptied(context);
            break;
        case Dialogs::Answer::No:
            core.FileName = KorvanCore::Untitled;
            emptied(context);
            break;
        case Dialogs::Answer::Cancel:
            break;
        }
    }
}

bool saveDocument(EditorContext& context)
{
    context.guard.requireLoaded();
    if (context.core.isUntitled())
        return saveDocumentAs(context);
    writeEditorDocument(context.textEdit, context.core.FileName, DocumentWrite::Save);
    context.textEdit.setModified(false);
    // The file is CP932 now, whatever it was read from.
    const bool wasConverted = !context.core.convertedFrom.isEmpty();
    // Cleared only after wasConverted is taken: the first save of a converted document returns
    // true, the next one false.
    context.core.convertedFrom.clear();
    return wasConverted;
}

bool saveDocumentAs(EditorContext& context)
{
    context.guard.requireLoaded();
    const std::optional<QString> path = saveUnderChosenName(context);
    if (!path)
        return false;
    context.core.FileName = *path;
    context.textEdit.setModified(false);
    return true;
}

// Stay comes only from a Yes without a chosen name or with a declined overwrite; a failed write
// throws instead of returning a step.
ExitStep saveBeforeExit(EditorContext& context)
{
    RichEdit& text = context.textEdit;
    // A file still loading has no changes of the user's yet.
    if (context.guard.loading() || !text.isModified())
        return ExitStep::Close;
    // Any answer but Yes counts as Discard.
    if (askSave(context, Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes)
        return ExitStep::Discard;
    if (context.core.isUntitled()) {
        const std::optional<QString> path = saveUnderChosenName(context);
        if (!path)
            return ExitStep::Stay;
        context.core.FileName = *path;
    } else {
        writeEditorDocument(text, context.core.FileName, DocumentWrite::Save);
        context.core.convertedFrom.clear();
    }
    text.setModified(false);
    return ExitStep::Close;
}
