/*
 * Opens the window for a command's result: the manuscript for GenkoResult, otherwise the global
 * openViewerFor.
 */
#include "app/TMainForm.h"

#include "command/WriterCommands.h"
#include "tools/CommandViewer.h"

void TMainForm::openViewerFor(const QString& commandResult)
{
    if (commandResult == GenkoResult) {
        openManuscript();
        return;
    }
    ::openViewerFor(context(), Viewers, this, commandResult);
}
