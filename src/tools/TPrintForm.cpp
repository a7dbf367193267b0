#include "tools/TPrintForm.h"

#include "app/TMainForm.h"

TPrintForm::TPrintForm(TMainForm& mainForm) : QWidget(&mainForm, Qt::Window), m_mainForm(mainForm)
{
    setObjectName(QStringLiteral("PrintForm"));
    setWindowTitle(QStringLiteral("Korvan Print"));
}
