#include "app/TMainForm.h"

#include "tools/TManuscriptForm.h"

void TMainForm::openManuscript()
{
    if (!ManuscriptForm)
        ManuscriptForm = new TManuscriptForm(context(), this);
    ManuscriptForm->show();
    ManuscriptForm->raise();
    ManuscriptForm->activateWindow();
    ManuscriptForm->showAtCaret();
}
