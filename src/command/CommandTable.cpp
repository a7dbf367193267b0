#include "command/CommandFamilies.h"
#include "command/WriterCommands.h"

#include <array>

std::span<const CommandSpec> commandTable()
{
    using F = CommandForm;
    // Precedence is the order of this table.
    static const std::array<CommandSpec, 26> table{{
        {QStringLiteral("alignment"), F::F1, runAlignment, true},
        {QStringLiteral("wrap_t"), F::F1, runWrapT, true},
        {QStringLiteral("wrap_c"), F::F1, runWrapC, true},
        {QStringLiteral("copy"), F::F5, runCopy, true},
        {QStringLiteral("cut"), F::F5, runCut, true},
        {QStringLiteral("paste"), F::F5, runPaste, true},
        {QStringLiteral("delete"), F::F5, runDelete, true},
        {QStringLiteral("save_timer"), F::F1, runSaveTimer, true},
        {QStringLiteral("backup_timer"), F::F1, runBackupTimer, true},
        {QStringLiteral("save_interval"), F::F1, runSaveInterval, true},
        {QStringLiteral("backup_interval"), F::F1, runBackupInterval, true},
        {QStringLiteral("cur_dir"), F::F4, runCurDir, true},
        {QStringLiteral("bk"), F::F3, runBk, true},
        {QStringLiteral("include"), F::F2, runInclude, true},
        {QStringLiteral("view_inc"), F::F2, runViewInc, true},
        {QStringLiteral("read_only"), F::F1, runReadOnly, true},
        {QStringLiteral("scan"), F::F2, runScan, true},
        {QStringLiteral("print"), F::F2, runPrint, true},
        {QStringLiteral("count_word"), F::F1, runCountWord, false},
        {QStringLiteral("count_all_words"), F::F3, runCountAllWords, false},
        {QStringLiteral("count_all_lines"), F::F3, runCountAllLines, false},
        {QStringLiteral("command_list"), F::F3, runCommandList, false},
        // The writer's tools come last: a text holding any keyword above means what it did.
        {QStringLiteral("check_sjis"), F::F3, runCheckSjis, true},
        {QStringLiteral("count_chars"), F::F3, runCountChars, true},
        {QStringLiteral("zenkaku"), F::F3, runZenkaku, true},
        {QStringLiteral("hankaku"), F::F3, runHankaku, true},
    }};
    return table;
}
