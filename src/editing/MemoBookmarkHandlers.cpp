#include "app/TMainForm.h"

void TMainForm::WriteMemoClick() {}
void TMainForm::MemoReadClick() {}
void TMainForm::markingClick(int) {}
void TMainForm::markedClick(int) {}
void TMainForm::AllSelectClick() {}
void TMainForm::UndoClick() {}
void TMainForm::N19Click() {}
void TMainForm::SpeedButton5Click() {}
