/*
 * Counts a word in the text editor and answers in the command pane, or asks for the command list
 * through the result code.
 */
#include "command/CommandContext.h"
#include "command/CommandFamilies.h"
#include "command/WordCount.h"
#include "platform/RichEdit.h"

#include <QStringMatcher>

// Hits do not overlap, as the search resumes after the whole word: "aa" in "aaaa" counts 2, at 0
// and 2. An empty word must return early, since the search would never move on.
qsizetype countOccurrences(QStringView text, QStringView word)
{
    if (word.isEmpty())
        return 0;
    const QStringMatcher matcher(word.data(), word.size(), Qt::CaseSensitive);
    qsizetype count = 0;
    for (qsizetype at = matcher.indexIn(text, 0); at >= 0;
         at = matcher.indexIn(text, at + word.size()))
        ++count;
    return count;
}

CommandOutcome runCountWord(CommandContext& context, const CommandCall& call)
{
    const QString word = call.arg1.toString();
    // Counting nothing has no answer; say so instead of claiming a count.
    const QString line =
        word.isEmpty() ? QStringLiteral("数える語が空です。")
                       : QStringLiteral("「") + word + QStringLiteral("」は ") +
                             QString::number(countOccurrences(context.textEdit.text(), word)) +
                             QStringLiteral(" 個あります。");
    context.commandEdit.clearText();
    context.commandEdit.addLine(line);
    return CommandOutcome::Ran;
}

CommandOutcome runCommandList(CommandContext& context, const CommandCall&)
{
    context.commandEdit.clearText();
    // Only the code is set here; the key handler passes it to openViewerFor once the interpreter
    // returns.
    context.result = QStringLiteral("COMMAND_LIST");
    return CommandOutcome::Ran;
}
