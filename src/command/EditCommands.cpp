#include "command/CommandFamilies.h"
#include "command/CommandContext.h"

CommandOutcome runCopy(CommandContext&, const CommandCall&)
{
    return CommandOutcome::NotRun;
}

CommandOutcome runCut(CommandContext&, const CommandCall&)
{
    return CommandOutcome::NotRun;
}

CommandOutcome runPaste(CommandContext&, const CommandCall&)
{
    return CommandOutcome::NotRun;
}

CommandOutcome runDelete(CommandContext&, const CommandCall&)
{
    return CommandOutcome::NotRun;
}

