#pragma once

#include <QWidget>

class TMainForm;

class TPrintForm : public QWidget
{
    Q_OBJECT
public:
    explicit TPrintForm(TMainForm& mainForm);

private:
    TMainForm& m_mainForm;
};
