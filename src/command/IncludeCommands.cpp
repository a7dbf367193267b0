#include "command/CommandFamilies.h"
#include "command/CommandContext.h"

CommandOutcome runInclude(CommandContext&, const CommandCall&)
{
    return CommandOutcome::NotRun;
}

CommandOutcome runViewInc(CommandContext&, const CommandCall&)
{
    return CommandOutcome::NotRun;
}

