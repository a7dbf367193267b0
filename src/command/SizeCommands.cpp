#include "command/CommandContext.h"
#include "command/CommandFamilies.h"
#include "platform/Cp932.h"
#include "platform/RichEdit.h"

// Bytes of the document in CP932 without its line breaks (less two when the last line has
// none). Lines are counted as the text holds them: display lines under word wrap would make
// the figure shrink as the window narrows.
CommandOutcome runCountAllWords(CommandContext& context, const CommandCall&)
{
    const RichEdit& text = context.textEdit;
    const qsizetype lines = text.logicalLineCount();
    const qsizetype bytes = Cp932::byteLength(text.text());
    context.commandEdit.clearText();
    context.commandEdit.addLine(QString::number(bytes - 2 * lines));
    return CommandOutcome::Ran;
}

CommandOutcome runCountAllLines(CommandContext& context, const CommandCall&)
{
    const int lines = context.textEdit.lineCount();
    context.commandEdit.clearText();
    context.commandEdit.addLine(QString::number(lines));
    return CommandOutcome::Ran;
}
