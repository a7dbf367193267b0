#pragma once

#include "platform/Dialogs.h"

#include <QList>
#include <QVariant>
#include <functional>

// Dialogs that answer from a script and record what was asked; used by tests and benchmarks.
//
// Each call takes the next scripted answer. A call with no answer left records the request,
// answers "Cancel"/"No"/nothing and marks the script as overrun, so a test can fail on it.
// An action queued with whileWaiting() runs inside the next call, before it answers, as a
// timer tick would while a real dialog waits.
class ScriptedDialogs : public Dialogs
{
public:
    struct Request
    {
        QString kind; // "confirm", "message", "error", "open", "save", "font", "color",
                      // "print", "printerSetup"
        QString text; // the message, or the initial file name of a file dialog
        Buttons buttons = Buttons::YesNo;
        FileRequest file;
        PrintRequest print; // what a print dialog offered
    };

    // A choice made in a printer dialog, applied to its printer when the script answers it.
    struct PrinterChoice
    {
        std::function<void(QPrinter&)> apply;
    };

    // Answers, consumed in order by the next calls.
    void answer(Answer a) { m_answers.append(QVariant::fromValue(int(a))); }
    void answerFile(const QString& path) { m_answers.append(path); }
    void answerFont(const QFont& font, const QColor& color = Qt::black)
    {
        m_answers.append(font);
        m_fontColors.append(color);
    }
    void answerColor(const QColor& color) { m_answers.append(color); }
    void answerAccept(bool accept) { m_answers.append(accept); }
    void answerCancel() { m_answers.append(QVariant()); }
    // Confirms the next printer dialog after making these choices in it.
    void answerPrinter(std::function<void(QPrinter&)> choose)
    {
        m_answers.append(QVariant::fromValue(PrinterChoice{std::move(choose)}));
    }
    void whileWaiting(std::function<void()> action) { m_waiting.append(std::move(action)); }

    const QList<Request>& requests() const { return m_requests; }
    QStringList texts(const QString& kind) const;
    QStringList errors() const { return texts(QStringLiteral("error")); }
    QStringList messages() const { return texts(QStringLiteral("message")); }
    QStringList questions() const { return texts(QStringLiteral("confirm")); }
    bool overrun() const { return m_overrun; }
    qsizetype unusedAnswers() const { return m_answers.size(); }
    void clear();

    Answer confirm(const QString& message, Buttons buttons) override;
    void message(const QString& text) override;
    void error(const QString& text) override;
    std::optional<QString> openFileName(const FileRequest& request) override;
    std::optional<QString> saveFileName(const FileRequest& request) override;
    std::optional<QFont> chooseFont(const QFont& initial, const QColor& initialColor,
                                    QColor* chosenColor) override;
    std::optional<QColor> chooseColor(const QColor& initial) override;
    bool printDialog(QPrinter& printer, PrintRequest& request) override;
    bool printerSetup(QPrinter& printer) override;

    // What the last font/colour dialog was opened on.
    QFont lastInitialFont;
    QColor lastInitialColor;

private:
    QVariant take(const Request& request);
    bool answerPrinterDialog(const Request& request, QPrinter& printer);

    QList<QVariant> m_answers;
    QList<QColor> m_fontColors;
    QList<std::function<void()>> m_waiting;
    QList<Request> m_requests;
    bool m_overrun = false;
};
