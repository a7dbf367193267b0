#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <optional>

class QPrinter;
class QWidget;

// The one seam to the person at the keyboard: every question, message and dialog goes
// through here, so tests can answer from a script and check exactly what was asked.
class Dialogs
{
public:
    enum class Answer { Yes, No, Cancel };
    enum class Buttons { YesNo, YesNoCancel };

    struct FileRequest
    {
        QString caption;
        QString directory;
        QString fileName;    // initial name
        QStringList filters; // "txt (*.txt)", ...
        int filterIndex = 0; // the one selected at first
    };

    // What the print dialog offers besides the printer, its settings and the copies, and its
    // presets. Pages count from 1.
    struct PrintRequest
    {
        bool pageRange = false; // "pages from ... to ..."
        bool selection = false; // the selection as what to print
        bool printToFile = false;
        int minPage = 1; // the range the page numbers may take
        int maxPage = 1;
        int fromPage = 1; // the range preset, and afterwards the one chosen
        int toPage = 1;
    };

    virtual ~Dialogs() = default;

    // "確認" box with a question icon; Yes is the default. Escape answers Cancel, or No when
    // there is no Cancel.
    virtual Answer confirm(const QString& message, Buttons buttons) = 0;
    // Simple box with an OK button, captioned "Korvan".
    virtual void message(const QString& text) = 0;
    // The standard error box: captioned "Korvan", error icon, OK.
    virtual void error(const QString& text) = 0;

    virtual std::optional<QString> openFileName(const FileRequest& request) = 0;
    virtual std::optional<QString> saveFileName(const FileRequest& request) = 0;
    virtual std::optional<QFont> chooseFont(const QFont& initial, const QColor& initialColor,
                                            QColor* chosenColor) = 0;
    virtual std::optional<QColor> chooseColor(const QColor& initial) = 0;
    // Printer dialogs: true when the user confirmed, and then the choices are in printer.
    // The print dialog also writes the page range chosen back into request.
    virtual bool printDialog(QPrinter& printer, PrintRequest& request) = 0;
    // The printer and its settings (paper, orientation, sides, copies) for the jobs to come.
    virtual bool printerSetup(QPrinter& printer) = 0;

    // Widget that dialogs are centred on and made modal to; may be null.
    void setParentWidget(QWidget* parent) { m_parent = parent; }
    QWidget* parentWidget() const { return m_parent; }

private:
    QWidget* m_parent = nullptr;
};

// Dialogs asked for meanwhile are centred on another window: the one the user works in.
class DialogParent
{
public:
    DialogParent(Dialogs& dialogs, QWidget* parent)
        : m_dialogs(dialogs), m_before(dialogs.parentWidget())
    {
        dialogs.setParentWidget(parent);
    }
    ~DialogParent() { m_dialogs.setParentWidget(m_before); }
    DialogParent(const DialogParent&) = delete;
    DialogParent& operator=(const DialogParent&) = delete;

private:
    Dialogs& m_dialogs;
    QWidget* m_before;
};
