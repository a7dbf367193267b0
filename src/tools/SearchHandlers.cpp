#include "app/TMainForm.h"

void TMainForm::SpeedButton4Click() {}
