#include "command/CommandFamilies.h"
#include "command/CommandContext.h"

CommandOutcome runCountWord(CommandContext&, const CommandCall&)
{
    return CommandOutcome::NotRun;
}

CommandOutcome runCommandList(CommandContext&, const CommandCall&)
{
    return CommandOutcome::NotRun;
}

