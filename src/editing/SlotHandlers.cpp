#include "app/TMainForm.h"

void TMainForm::cutToSlot(int) {}
void TMainForm::copyToSlot(int) {}
void TMainForm::pasteFromSlot(int) {}
