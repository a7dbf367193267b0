/*
 * Shows the existing PrintForm; no print job is started here.
 */
#include "app/TMainForm.h"
#include "tools/TPrintForm.h"

void TMainForm::PrintClick()
{
    PrintForm->show();
}
