#include "tools/TNewForm.h"

#include "app/TMainForm.h"

TNewForm::TNewForm(TMainForm& mainForm) : QWidget(&mainForm, Qt::Window), m_mainForm(mainForm)
{
    setObjectName(QStringLiteral("NewForm"));
    setWindowTitle(QStringLiteral(""));
}
