#include "app/TMainForm.h"

#include "tools/CommandViewer.h"

void TMainForm::openViewerFor(const QString& commandResult)
{
    ::openViewerFor(context(), Viewers, this, commandResult);
}
