#pragma once

#include <QString>

struct CommandContext;

// Runs the first complete command of the command editor's text; returns the result code.
// A number that does not convert throws PlatformError before anything changes.
QString CommandInterpreter(CommandContext& context);
