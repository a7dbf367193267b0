#pragma once

#include <QWidget>

class TMainForm;

class TSearchForm : public QWidget
{
    Q_OBJECT
public:
    explicit TSearchForm(TMainForm& mainForm);

private:
    TMainForm& m_mainForm;
};
