#include "command/CommandFamilies.h"
#include "command/CommandContext.h"

CommandOutcome runSaveTimer(CommandContext&, const CommandCall&)
{
    return CommandOutcome::NotRun;
}

CommandOutcome runBackupTimer(CommandContext&, const CommandCall&)
{
    return CommandOutcome::NotRun;
}

CommandOutcome runSaveInterval(CommandContext&, const CommandCall&)
{
    return CommandOutcome::NotRun;
}

CommandOutcome runBackupInterval(CommandContext&, const CommandCall&)
{
    return CommandOutcome::NotRun;
}

CommandOutcome runCurDir(CommandContext&, const CommandCall&)
{
    return CommandOutcome::NotRun;
}

CommandOutcome runBk(CommandContext&, const CommandCall&)
{
    return CommandOutcome::NotRun;
}

