/*
 * Adds a named block of an include file to the end of the document, or shows a whole include file
 * in the command pane or through ViewText. Both commands resolve the typed name with
 * resolveIncludePath and read the file with readIncludeFile, which throws when it cannot be read.
 * An empty argument gives NotRun, so the scan goes on.
 */
#include "command/CommandContext.h"
#include "command/CommandFamilies.h"
#include "command/IncludeFile.h"
#include "command/IncludePath.h"
#include "document/DocumentGuard.h"
#include "platform/RichEdit.h"

#include <QTextBlock>

namespace {

const QString kUsage = QStringLiteral("include= > >>");
const QString kBreak = QStringLiteral("\r\n");

void report(RichEdit& commandEdit, const QString& message)
{
    commandEdit.clearText();
    commandEdit.addLine(message);
    commandEdit.addLine(kUsage);
}

// After a final line break (or into an empty document) the block and a break go in; after
// a last line without one, a break and then the block. Outside undo, as commands change text.
void appendAsLastLine(RichEdit& text, const QString& block)
{
    const bool endsWithBreak = text.endsWithLineBreak();
    // The caret goes to the end first so that replaceSelection adds the block there and does not
    // overwrite what the user had selected.
    text.setCaret(text.length());
    text.replaceSelection(endsWithBreak ? block + kBreak : kBreak + block);
}

} // namespace

CommandOutcome runInclude(CommandContext& context, const CommandCall& call)
{
    if (call.arg1.isEmpty() || call.arg2.isEmpty())
        return CommandOutcome::NotRun;
    context.guard.requireWritable();
    const QString name = call.arg2.toString();
    const IncludePath path = resolveIncludePath(context.folder.path, call.arg1.toString());
    if (path.file.isEmpty()) {
        report(context.commandEdit, path.joined + QStringLiteral("\nは存在しない。"));
        return CommandOutcome::Ran;
    }
    const std::optional<QString> block =
        includeBlock(readIncludeFile(path.file, path.joined), name);
    if (!block) {
        report(context.commandEdit, name + QStringLiteral("の定義ミス、又は表記ミス。"));
        return CommandOutcome::Ran;
    }
    appendAsLastLine(context.textEdit, *block);
    // The pane is cleared only after reading and inserting, so an exception on the way leaves the
    // typed command in place.
    context.commandEdit.clearText();
    return CommandOutcome::Ran;
}

CommandOutcome runViewInc(CommandContext& context, const CommandCall& call)
{
    if (call.arg1.isEmpty() || call.arg2.isEmpty())
        return CommandOutcome::NotRun;
    // The arguments are views into the interpreter's copy of the text, so they can still be read
    // after the pane is cleared.
    context.commandEdit.clearText();
    const IncludePath path = resolveIncludePath(context.folder.path, call.arg1.toString());
    if (path.file.isEmpty())
        return CommandOutcome::Ran;
    if (call.arg2 == u"this") {
        context.commandEdit.setText(readIncludeFile(path.file, path.joined));
        // Enter's own line break goes after the file, not before it.
        context.commandEdit.moveCursor(QTextCursor::End);
        context.result = QStringLiteral("VIEW_INC_THIS_FORM");
    } else if (call.arg2 == u"new") {
        context.result = QStringLiteral("VIEW_INC_NEW_FORM");
        context.core.ViewText = readIncludeFile(path.file, path.joined);
    }
    return CommandOutcome::Ran;
}
