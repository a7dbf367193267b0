/*
 * Defines the command table, which ties a keyword to its form and handler. The scanner takes the
 * first row whose keyword occurs at or after the scan position and passes the row's index on in
 * CommandCall::command, by which the interpreter finds the handler again.
 */
#include "command/CommandFamilies.h"
#include "command/ProofreadCommands.h"
#include "command/WriterCommands.h"

#include <array>

// Moving a row can change what existing texts do, because keywords are found as plain substrings,
// inside arguments too. In "find = copy >>" copy comes before find in the table. It does not fit
// at position 0, where "=" stands before it, but from position 6 on no "=" is left and it runs as
// a bare copy.
std::span<const CommandSpec> commandTable()
{
    using F = CommandForm;
    // Precedence is the order of this table. print=edit>… checks the document itself.
    static const std::array<CommandSpec, 29> table{{
        {QStringLiteral("alignment"), F::F1, runAlignment, true, true},
        {QStringLiteral("wrap_t"), F::F1, runWrapT, true, true},
        {QStringLiteral("wrap_c"), F::F1, runWrapC, true, false},
        {QStringLiteral("copy"), F::F5, runCopy, true, true},
        {QStringLiteral("cut"), F::F5, runCut, true, true},
        {QStringLiteral("paste"), F::F5, runPaste, true, true},
        {QStringLiteral("delete"), F::F5, runDelete, true, true},
        {QStringLiteral("save_timer"), F::F1, runSaveTimer, true, false},
        {QStringLiteral("backup_timer"), F::F1, runBackupTimer, true, false},
        {QStringLiteral("save_interval"), F::F1, runSaveInterval, true, false},
        {QStringLiteral("backup_interval"), F::F1, runBackupInterval, true, false},
        {QStringLiteral("cur_dir"), F::F4, runCurDir, true, false},
        {QStringLiteral("bk"), F::F3, runBk, true, true},
        {QStringLiteral("include"), F::F2, runInclude, true, true},
        {QStringLiteral("view_inc"), F::F2, runViewInc, true, false},
        {QStringLiteral("read_only"), F::F1, runReadOnly, true, false},
        {QStringLiteral("scan"), F::F2, runScan, true, false},
        {QStringLiteral("print"), F::F2, runPrint, true, false},
        {QStringLiteral("count_word"), F::F1, runCountWord, false, true},
        {QStringLiteral("count_all_words"), F::F3, runCountAllWords, false, true},
        {QStringLiteral("count_all_lines"), F::F3, runCountAllLines, false, true},
        {QStringLiteral("command_list"), F::F3, runCommandList, false, false},
        // The writer's tools come last: a text holding any keyword above means what it did.
        {QStringLiteral("check_sjis"), F::F3, runCheckSjis, true, true},
        {QStringLiteral("count_chars"), F::F3, runCountChars, true, true},
        {QStringLiteral("zenkaku"), F::F3, runZenkaku, true, true},
        {QStringLiteral("hankaku"), F::F3, runHankaku, true, true},
        {QStringLiteral("find"), F::F1, runFind, true, true},
        {QStringLiteral("check_style"), F::F3, runCheckStyle, true, true},
        {QStringLiteral("genko"), F::F3, runGenko, true, true},
    }};
    // The span points into the static array, so a scanner may keep it after this returns.
    return table;
}
