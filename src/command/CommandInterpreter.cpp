#include "command/CommandInterpreter.h"

#include "command/CommandContext.h"
#include "command/CommandScanner.h"
#include "document/DocumentGuard.h"
#include "platform/RichEdit.h"

QString CommandInterpreter(CommandContext& context)
{
    context.result = QStringLiteral("Empty");
    const auto table = commandTable();
    QString text = context.commandEdit.text();
    CommandScanner scanner(text, table);
    qsizetype q = 0;
    while (auto call = scanner.next(q)) {
        const CommandSpec& entry = table[size_t(call->command)];
        if (entry.needsDocument)
            context.guard.requireLoaded();
        if (entry.handler(context, *call) == CommandOutcome::NotRun) {
            // Nothing changed, so every position up to the next change gives the same result.
            q = call->next;
            continue;
        }
        context.ran = true;
        if (entry.endsRun)
            break;
        // The command wrote its output; the scan goes on over it.
        text = context.commandEdit.text();
        scanner = CommandScanner(text, table);
        q = call->q + 1;
    }
    return context.result;
}
