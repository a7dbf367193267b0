#include "command/CommandFamilies.h"
#include "command/CommandContext.h"

CommandOutcome runReadOnly(CommandContext&, const CommandCall&)
{
    return CommandOutcome::NotRun;
}

CommandOutcome runScan(CommandContext&, const CommandCall&)
{
    return CommandOutcome::NotRun;
}

CommandOutcome runPrint(CommandContext&, const CommandCall&)
{
    return CommandOutcome::NotRun;
}

