#include "command/CommandContext.h"
#include "command/CommandFamilies.h"
#include "document/DocumentGuard.h"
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

CommandOutcome runEdit(CommandContext& context, const CommandCall& call, EditOperation op)
{
    const bool all = !call.bare && call.arg1 == u"all";
    std::optional<qint32> count;
    if (!call.bare && !call.arg1.isEmpty() && !all)
        count = StrToInt(call.arg1.toString()); // throws before anything changes
    if (op != EditOperation::Copy)
        context.guard.requireWritable();

    RichEdit& edit = context.textEdit;
    selectRange(edit, all, count);
    switch (op) {
    case EditOperation::Copy:
        edit.copyPlain();
        break;
    case EditOperation::Cut:
        edit.cutPlain();
        break;
    case EditOperation::Paste:
        edit.pastePlain();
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
