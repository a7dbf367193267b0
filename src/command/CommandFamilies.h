/*
 * Declares the handlers that commandTable() stores and CommandInterpreter calls through it. The
 * signature must stay that of CommandHandler, or the table no longer compiles. A handler gets the
 * run's context and the call the scanner cut out. NotRun promises that nothing changed, so the
 * scan tries the next position, while Ran counts as output written.
 */
#pragma once

#include "command/CommandTypes.h"

// Handlers of the command table, one family per file.

// LayoutCommands.cpp, EditCommands.cpp
CommandOutcome runAlignment(CommandContext&, const CommandCall&);
CommandOutcome runWrapT(CommandContext&, const CommandCall&);
CommandOutcome runWrapC(CommandContext&, const CommandCall&);
// The four edit commands take form F5: "copy >>" arrives bare and works on the selection, "copy =
// 5 >>" first selects 5 positions from the selection start.
CommandOutcome runCopy(CommandContext&, const CommandCall&);
CommandOutcome runCut(CommandContext&, const CommandCall&);
CommandOutcome runPaste(CommandContext&, const CommandCall&);
CommandOutcome runDelete(CommandContext&, const CommandCall&);
// TimerCommands.cpp
CommandOutcome runSaveTimer(CommandContext&, const CommandCall&);
CommandOutcome runBackupTimer(CommandContext&, const CommandCall&);
CommandOutcome runSaveInterval(CommandContext&, const CommandCall&);
CommandOutcome runBackupInterval(CommandContext&, const CommandCall&);
CommandOutcome runCurDir(CommandContext&, const CommandCall&);
CommandOutcome runBk(CommandContext&, const CommandCall&);
// IncludeCommands.cpp
CommandOutcome runInclude(CommandContext&, const CommandCall&);
CommandOutcome runViewInc(CommandContext&, const CommandCall&);
// SlotCommands.cpp
CommandOutcome runReadOnly(CommandContext&, const CommandCall&);
CommandOutcome runScan(CommandContext&, const CommandCall&);
CommandOutcome runPrint(CommandContext&, const CommandCall&);
// CountCommands.cpp (count_word, command_list), SizeCommands.cpp (count_all_*)
CommandOutcome runCountWord(CommandContext&, const CommandCall&);
CommandOutcome runCountAllWords(CommandContext&, const CommandCall&);
CommandOutcome runCountAllLines(CommandContext&, const CommandCall&);
CommandOutcome runCommandList(CommandContext&, const CommandCall&);
