#pragma once

#include <QWidget>

class RichEdit;
class TMainForm;

// A viewer window: shows one text for reading only.
//
// The main window keeps the newest viewer in NewForm. FormShow and FormHide act on that
// current viewer, not on the window whose event it is, so closing an older viewer stores the
// newer one's geometry.
class TNewForm : public QWidget
{
    Q_OBJECT
public:
    explicit TNewForm(TMainForm& mainForm);

    RichEdit* NewEdit = nullptr;

    void FormShow();
    void FormHide();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    TMainForm& m_mainForm;
};
