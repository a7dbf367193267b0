#pragma once

#include <QString>
#include <span>

struct CommandContext;

// How a command's parts are delimited after its keyword.
enum class CommandForm {
    F1, // keyword = arg >>
    F2, // keyword = arg1 > arg2 >>
    F3, // keyword >>            ("=" is not looked for)
    F4, // keyword >>            and no "=" at or after the scan position
    F5, // F4 when it fits, else F1
};

// One complete command found in the command text, its parts cut out and trimmed.
struct CommandCall
{
    int command = -1;      // index into the command table
    qsizetype q = 0;       // scan position it was found at
    qsizetype k = 0;       // where its keyword stands
    qsizetype next = 0;    // first scan position at which the parts could differ
    bool bare = false;     // no argument (F3, F4, or F5 read as F4)
    // Views into the scanned text, trimmed; valid while the interpreter's snapshot lives.
    QStringView arg1;
    QStringView arg2;
};

enum class CommandOutcome {
    NotRun, // the arguments matched none of the command's words: nothing changed
    Ran,
};

using CommandHandler = CommandOutcome (*)(CommandContext&, const CommandCall&);

struct CommandSpec
{
    QString keyword;
    CommandForm form;
    CommandHandler handler;
    // Most commands end the run; the counting ones leave the scan going over their output.
    bool endsRun;
};

// The 22 commands in precedence order.
std::span<const CommandSpec> commandTable();
