#include "command/CommandContext.h"
#include "command/CommandFamilies.h"
#include "command/ReadOnlyGuard.h"
#include "platform/RichEdit.h"
#include "platform/StrToInt.h"

#include <QClipboard>
#include <QGuiApplication>
#include <optional>

namespace {

enum class EditOperation { Copy, Cut, Paste, Delete };

// Selects the range the argument names: bare or empty keeps the selection, "all" takes the
// whole text, a count n takes n positions from the selection start, -n the n before it
// (clipped at the start of the text). A count that ends between CR and LF takes the break.
void selectRange(RichEdit& edit, bool all, std::optional<qint32> count)
{
    if (all) {
        edit.selectAllText();
        return;
    }
    if (!count)
        return;
    const qsizetype start = edit.selStart();
    if (*count >= 0) {
        edit.setSelection(start, *count);
        return;
    }
    const qsizetype from = std::max<qsizetype>(0, start + qsizetype(*count));
    edit.setSelection(from, start - from);
}

// The control's own clipboard operations, as plain text only: building the rich formats of
// a large selection takes Qt seconds, and nothing here reads them. Edits go through the
// control's cursor, so cut and paste stay undoable.
void copySelection(RichEdit& edit)
{
    const QTextCursor cursor = edit.textCursor();
    if (!cursor.hasSelection())
        return;
    QString text = cursor.selectedText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    QGuiApplication::clipboard()->setText(text);
}

void cutSelection(RichEdit& edit)
{
    copySelection(edit);
    QTextCursor cursor = edit.textCursor();
    cursor.removeSelectedText();
    edit.setTextCursor(cursor);
}

void pasteClipboard(RichEdit& edit)
{
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    QTextCursor cursor = edit.textCursor();
    cursor.insertText(text);
    edit.setTextCursor(cursor);
}

CommandOutcome runEdit(CommandContext& context, const CommandCall& call, EditOperation op)
{
    const bool all = !call.bare && call.arg1 == u"all";
    std::optional<qint32> count;
    if (!call.bare && !call.arg1.isEmpty() && !all)
        count = StrToInt(call.arg1.toString()); // throws before anything changes
    if (op != EditOperation::Copy)
        requireWritable(context.textEdit);

    RichEdit& edit = context.textEdit;
    selectRange(edit, all, count);
    switch (op) {
    case EditOperation::Copy:
        copySelection(edit);
        break;
    case EditOperation::Cut:
        cutSelection(edit);
        break;
    case EditOperation::Paste:
        pasteClipboard(edit);
        break;
    case EditOperation::Delete:
        // An empty range changes nothing, so the document is not marked modified either.
        if (edit.selLength() > 0)
            edit.replaceSelection(QString());
        break;
    }
    context.commandEdit.setText(QGuiApplication::clipboard()->text());
    context.commandEdit.moveCursor(QTextCursor::End);
    return CommandOutcome::Ran;
}

} // namespace

CommandOutcome runCopy(CommandContext& context, const CommandCall& call)
{
    return runEdit(context, call, EditOperation::Copy);
}

CommandOutcome runCut(CommandContext& context, const CommandCall& call)
{
    return runEdit(context, call, EditOperation::Cut);
}

CommandOutcome runPaste(CommandContext& context, const CommandCall& call)
{
    return runEdit(context, call, EditOperation::Paste);
}

CommandOutcome runDelete(CommandContext& context, const CommandCall& call)
{
    return runEdit(context, call, EditOperation::Delete);
}
