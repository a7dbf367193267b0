#include "app/TMainForm.h"

void TMainForm::NewButtonClick() {}
void TMainForm::LoadButtonClick() {}
void TMainForm::SaveButtonClick() {}
void TMainForm::SaveAsClick() {}
void TMainForm::ExitClick() {}
