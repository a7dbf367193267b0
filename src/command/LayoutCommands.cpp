#include "command/CommandFamilies.h"
#include "command/CommandContext.h"

CommandOutcome runAlignment(CommandContext&, const CommandCall&)
{
    return CommandOutcome::NotRun;
}

CommandOutcome runWrapT(CommandContext&, const CommandCall&)
{
    return CommandOutcome::NotRun;
}

CommandOutcome runWrapC(CommandContext&, const CommandCall&)
{
    return CommandOutcome::NotRun;
}

