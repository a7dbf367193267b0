/*
 * Gives the two mouse-down handlers and refreshPreviews empty bodies.
 */
#include "app/TMainForm.h"

void TMainForm::TextEditMouseDown(QMouseEvent*) {}
void TMainForm::CommandEditMouseDown(QMouseEvent*) {}
void TMainForm::refreshPreviews() {}
