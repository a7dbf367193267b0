#pragma once

#include <QWidget>

class TMainForm;

class TNewForm : public QWidget
{
    Q_OBJECT
public:
    explicit TNewForm(TMainForm& mainForm);

private:
    TMainForm& m_mainForm;
};
