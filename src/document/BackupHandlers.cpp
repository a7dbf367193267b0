#include "app/TMainForm.h"

void TMainForm::SaveTimerTimer() {}
void TMainForm::BackupTimerTimer() {}
