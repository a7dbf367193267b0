#include "tools/TSearchForm.h"

#include "app/TMainForm.h"

TSearchForm::TSearchForm(TMainForm& mainForm) : QWidget(&mainForm, Qt::Window), m_mainForm(mainForm)
{
    setObjectName(QStringLiteral("SearchForm"));
    setWindowTitle(QStringLiteral("Korvan Search"));
}
