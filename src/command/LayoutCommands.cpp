/*
 * Sets the alignment of the document text and the word wrap of either editor. A handler matches
 * its argument word exactly before it changes anything; an unknown word gives NotRun and lets the
 * scan go on, and a match clears the command pane.
 */
#include "command/CommandContext.h"
#include "command/CommandFamilies.h"
#include "platform/RichEdit.h"

#include <optional>

namespace {

// nullopt stands for an unknown word, which must stay apart from false, the answer for "manual".
std::optional<bool> wrapArgument(QStringView arg)
{
    if (arg == u"auto")
        return true;
    if (arg == u"manual")
        return false;
    return std::nullopt;
}

CommandOutcome setWrap(CommandContext& context, RichEdit& edit, const CommandCall& call)
{
    const std::optional<bool> on = wrapArgument(call.arg1);
    if (!on)
        return CommandOutcome::NotRun;
    edit.setWordWrap(*on);
    context.commandEdit.clearText();
    return CommandOutcome::Ran;
}

} // namespace

CommandOutcome runAlignment(CommandContext& context, const CommandCall& call)
{
    Qt::Alignment alignment;
    if (call.arg1 == u"center")
        alignment = Qt::AlignHCenter;
    else if (call.arg1 == u"left")
        alignment = Qt::AlignLeft;
    else if (call.arg1 == u"right")
        alignment = Qt::AlignRight;
    else
        return CommandOutcome::NotRun;
    context.textEdit.setAlignment(alignment);
    context.commandEdit.clearText();
    return CommandOutcome::Ran;
}

CommandOutcome runWrapT(CommandContext& context, const CommandCall& call)
{
    return setWrap(context, context.textEdit, call);
}

CommandOutcome runWrapC(CommandContext& context, const CommandCall& call)
{
    return setWrap(context, context.commandEdit, call);
}
