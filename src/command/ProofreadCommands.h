#pragma once

#include "command/CommandTypes.h"

// Proofreading from the command pane; the "ツール" menu runs the same handlers.
CommandOutcome runFind(CommandContext&, const CommandCall&);
CommandOutcome runCheckStyle(CommandContext&, const CommandCall&);

// The result codes that show the list, kept in ViewText, in a new viewer.
inline const QString FindResult = QStringLiteral("FIND_NEW_FORM");
inline const QString CheckStyleResult = QStringLiteral("CHECK_STYLE_NEW_FORM");
