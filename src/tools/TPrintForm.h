#pragma once

#include <QPrinter>
#include <QString>
#include <QWidget>
#include <memory>

class QToolButton;
struct EditorContext;

// The print window: printer setup, print and abort, kept on top of the other windows.
//
// The printer object lives here for the whole run, so the choices made in the dialogs stay
// for the next job. Printing lays out every line first, letting events through so "中止" is
// handled, and only then paints the pages: an aborted job sends nothing to the printer.
class TPrintForm : public QWidget
{
    Q_OBJECT
public:
    // owner: the main window, which the window stays with.
    TPrintForm(EditorContext& context, QWidget* owner);

    QToolButton* SpeedButton1 = nullptr; // 印刷
    QToolButton* SpeedButton2 = nullptr; // プリンタの設定
    QToolButton* SpeedButton3 = nullptr; // 中止

    void FormShow();
    void FormHide();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();

    // Made at first use: asking the print system for its printers can take a while.
    QPrinter& printer();
    bool printing() const;

    // Where jobs go: the system's printers (the program's own choice), a PDF file as if it
    // were an installed printer, or nowhere, as on a machine without printers.
    enum class Target { SystemPrinters, PdfFile, NoPrinter };
    void setTarget(Target target, const QString& pdfPath = {});

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void requirePrinter() const;
    void requireIdle() const;
    void printDocument();

    EditorContext& m_context;
    std::unique_ptr<QPrinter> m_printer;
    Target m_target = Target::SystemPrinters;
    bool m_abortRequested = false;
};
