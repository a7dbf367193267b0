/*
 * Runs the writer's tools on the text editor: the CP932 audit, the character counts, the width
 * conversions and the manuscript window. Short answers go to the command editor, while
 * context.result tells the caller which form to open and ViewText carries the audit's list.
 */
#include "command/WriterCommands.h"

#include "command/BackgroundWork.h"
#include "command/CommandContext.h"
#include "core/Cp932Audit.h"
#include "core/WidthConversion.h"
#include "core/WriterCounts.h"
#include "document/DocumentGuard.h"
#include "platform/RichEdit.h"

namespace {

CommandOutcome convertSelection(CommandContext& context, QString (*convert)(QStringView))
{
    // Throws before the selection or the typed command is touched.
    context.guard.requireWritable();
    context.textEdit.rewriteSelection(convert);
    context.commandEdit.clearText();
    return CommandOutcome::Ran;
}

} // namespace

CommandOutcome runCheckSjis(CommandContext& context, const CommandCall&)
{
    // Taken before the work starts, so the background code reads this string and not the editor.
    const QString text = context.textEdit.text();
    qsizetype problems = 0;
    QString listing;
    // The lambda fills problems and listing by reference and both are read right after the call,
    // which therefore must not return before the work is done.
    runInBackground(context, QStringLiteral("CP932 で保存できるか確かめています…"), [&] {
        const std::vector<AuditProblem> found = auditCp932(text);
        problems = qsizetype(found.size());
        if (problems > 0)
            listing = auditListing(found);
    });
    context.commandEdit.clearText();
    context.commandEdit.addLine(auditSummary(problems));
    // Without problems, ViewText keeps its earlier content and no result code is set here.
    if (problems > 0) {
        context.core.ViewText = std::move(listing);
        context.result = CheckSjisResult;
    }
    return CommandOutcome::Ran;
}

CommandOutcome runCountChars(CommandContext& context, const CommandCall&)
{
    const QStringList lines = writerCountLines(countForWriter(context.textEdit.text()));
    context.commandEdit.clearText();
    for (const QString& line : lines)
        context.commandEdit.addLine(line);
    return CommandOutcome::Ran;
}

CommandOutcome runZenkaku(CommandContext& context, const CommandCall&)
{
    return convertSelection(context, toFullWidth);
}

CommandOutcome runHankaku(CommandContext& context, const CommandCall&)
{
    return convertSelection(context, toHalfWidth);
}

// The window reads the text once and writes the sheet count, as count_chars shows it, from
// that same reading.
CommandOutcome runGenko(CommandContext& context, const CommandCall&)
{
    context.commandEdit.clearText();
    context.result = GenkoResult;
    return CommandOutcome::Ran;
}
