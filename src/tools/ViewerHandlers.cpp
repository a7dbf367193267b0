#include "app/TMainForm.h"

void TMainForm::openViewerFor(const QString&) {}
