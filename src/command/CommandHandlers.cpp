#include "app/TMainForm.h"

#include "command/BackgroundWork.h"
#include "command/CommandContext.h"
#include "command/CommandInterpreter.h"
#include "document/DocumentGuard.h"
#include "platform/Guard.h"
#include "platform/RichEdit.h"

#include <QKeyEvent>

bool TMainForm::CommandEditKeyDown(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    // The command editor shows the one still running; its output comes when it is done.
    if (backgroundWorkRunning())
        return true;
    bool ran = false;
    const bool ok = guarded(dialogs(), [&] {
        CommandContext command(context());
        const QString result = CommandInterpreter(command);
        ran = command.ran;
        openViewerFor(result);
    });
    // After an error the command editor keeps its text as it was: the key is not handled.
    if (!ok)
        return true;
    // Output is read from its first line, also when it is longer than the pane.
    if (ran)
        CommandEdit->showStartAfterKey();
    // The Enter key's own line break goes in at the caret, at the end of any output.
    return false;
}
