#pragma once

#include "platform/Dialogs.h"
#include "tools/Printer.h"

#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;
struct EditorContext;

// The print window: printer setup, print and abort, kept on top of the other windows.
//
// The printer object lives here for the whole run, so the choices made in the dialogs stay
// for the next job. A job runs from the event loop, page by page into a spool file, and only
// the finished file reaches the printer: "中止" at any moment leaves nothing anywhere.
class TPrintForm : public QWidget
{
    Q_OBJECT
public:
    // owner: the main window, which the window stays with.
    TPrintForm(EditorContext& context, QWidget* owner);

    QToolButton* SpeedButton1 = nullptr; // 印刷
    QToolButton* SpeedButton2 = nullptr; // プリンタの設定
    QToolButton* SpeedButton3 = nullptr; // 中止
    QLabel* ProgressLabel = nullptr;     // how far a running job is
    // The print dialog's presets: highest page 1, to-page 1.
    Dialogs::PrintRequest PrintDialog1;

    void FormShow();
    void FormHide();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();

    using Target = Printer::Target;
    QPrinter& printer() { return m_printer.settings(); }
    Printer& printerObject() { return m_printer; }
    bool printing() const { return m_printer.printing(); }
    void setTarget(Target target, const QString& pdfPath = {})
    {
        m_printer.setTarget(target, pdfPath);
    }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showProgress(int page, int pageCount);
    void jobEnded(const QString& error);

    EditorContext& m_context;
    Printer m_printer;
};
