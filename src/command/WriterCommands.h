#pragma once

#include "command/CommandTypes.h"

// The writer's tools as commands; the "ツール" menu runs the same handlers.
CommandOutcome runCheckSjis(CommandContext&, const CommandCall&);
CommandOutcome runCountChars(CommandContext&, const CommandCall&);
CommandOutcome runZenkaku(CommandContext&, const CommandCall&);
CommandOutcome runHankaku(CommandContext&, const CommandCall&);
CommandOutcome runGenko(CommandContext&, const CommandCall&);

// The result code that shows the audit's list, kept in ViewText, in a new viewer.
inline const QString CheckSjisResult = QStringLiteral("CHECK_SJIS_NEW_FORM");
// The result code that opens the manuscript window on the caret's page.
inline const QString GenkoResult = QStringLiteral("GENKO_FORM");
