#include "app/TMainForm.h"

void TMainForm::N10Click() {}
void TMainForm::N11Click() {}
void TMainForm::N12Click() {}
void TMainForm::N13Click() {}
void TMainForm::N14Click() {}
void TMainForm::N15Click() {}
