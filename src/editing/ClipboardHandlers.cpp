#include "app/TMainForm.h"

void TMainForm::CutClick() {}
void TMainForm::CopyClick() {}
void TMainForm::PasteClick() {}
void TMainForm::DeleteClick() {}
void TMainForm::Cut6Click() {}
void TMainForm::Copy6Click() {}
void TMainForm::Paste6Click() {}
void TMainForm::Delete1Click() {}
