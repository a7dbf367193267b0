#include "app/TMainForm.h"

void TMainForm::PrintClick() {}
