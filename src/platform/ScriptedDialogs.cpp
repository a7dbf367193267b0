/*
 * Stands in for real dialogs by recording each call as a request and replying from a queue. Calls
 * that need a reply go through take(), which logs the request, runs the waiting actions and then
 * removes the front answer. The caller checks that answer's type, so one queued for another kind
 * of dialog is used up and read as a refusal. Answers must therefore be queued in the order the
 * dialogs open.
 */
#include "platform/ScriptedDialogs.h"

#include <QColor>
#include <QFont>
#include <QPrinter>

QStringList ScriptedDialogs::texts(const QString& kind) const
{
    QStringList result;
    for (const Request& r : m_requests)
        if (r.kind == kind)
            result << r.text;
    return result;
}

void ScriptedDialogs::clear()
{
    m_answers.clear();
    m_fontColors.clear();
    m_waiting.clear();
    m_requests.clear();
    m_overrun = false;
}

QVariant ScriptedDialogs::take(const Request& request)
{
    m_requests.append(request);
    // Each action leaves the list before it runs, so one that opens another dialog does not start
    // itself again. That inner dialog takes the front answer; the outer one gets the next.
    while (!m_waiting.isEmpty())
        m_waiting.takeFirst()();
    if (m_answers.isEmpty()) {
        m_overrun = true;
        return {};
    }
    return m_answers.takeFirst();
}

Dialogs::Answer ScriptedDialogs::confirm(const QString& message, Buttons buttons)
{
    const QVariant a = take({QStringLiteral("confirm"), message, buttons, {}, {}});
    if (!a.isValid() || a.typeId() != QMetaType::Int)
        return buttons == Buttons::YesNoCancel ? Answer::Cancel : Answer::No;
    return Answer(a.toInt());
}

void ScriptedDialogs::message(const QString& text)
{
    // Recorded directly, not through take(): a notice uses no answer and leaves waiting actions
    // for the next question.
    m_requests.append({QStringLiteral("message"), text, Buttons::YesNo, {}, {}});
}

void ScriptedDialogs::error(const QString& text)
{
    m_requests.append({QStringLiteral("error"), text, Buttons::YesNo, {}, {}});
}

std::optional<QString> ScriptedDialogs::openFileName(const FileRequest& request)
{
    const QVariant a =
        take({QStringLiteral("open"), request.fileName, Buttons::YesNo, request, {}});
    if (a.typeId() != QMetaType::QString)
        return std::nullopt;
    return a.toString();
}

std::optional<QString> ScriptedDialogs::saveFileName(const FileRequest& request)
{
    const QVariant a =
        take({QStringLiteral("save"), request.fileName, Buttons::YesNo, request, {}});
    if (a.typeId() != QMetaType::QString)
        return std::nullopt;
    return a.toString();
}

std::optional<QFont> ScriptedDialogs::chooseFont(const QFont& initial, const QColor& initialColor,
                                                 QColor* chosenColor)
{
    // Set before take(), so a waiting action already sees what this dialog opened on.
    lastInitialFont = initial;
    lastInitialColor = initialColor;
    const QVariant a = take({QStringLiteral("font"), initial.family(), Buttons::YesNo, {}, {}});
    if (a.typeId() != QMetaType::QFont)
        return std::nullopt;
    // A cancelled font dialog returns above without taking a colour, which stays for the next font
    // answer.
    const QColor color = m_fontColors.isEmpty() ? QColor(Qt::black) : m_fontColors.takeFirst();
    if (chosenColor)
        *chosenColor = color;
    return a.value<QFont>();
}

std::optional<QColor> ScriptedDialogs::chooseColor(const QColor& initial)
{
    lastInitialColor = initial;
    const QVariant a = take({QStringLiteral("color"), initial.name(), Buttons::YesNo, {}, {}});
    if (a.typeId() != QMetaType::QColor)
        return std::nullopt;
    return a.value<QColor>();
}

bool ScriptedDialogs::answerPrinterDialog(const Request& request, QPrinter& printer)
{
    const QVariant a = take(request);
    // A scripted choice changes the printer and counts as accepted; a plain true accepts and
    // leaves the printer as it was.
    if (a.metaType() == QMetaType::fromType<PrinterChoice>()) {
        a.value<PrinterChoice>().apply(printer);
        return true;
    }
    return a.typeId() == QMetaType::Bool && a.toBool();
}

bool ScriptedDialogs::printDialog(QPrinter& printer, PrintRequest& request)
{
    if (!answerPrinterDialog({QStringLiteral("print"), {}, Buttons::YesNo, {}, request}, printer))
        return false;
    // Without a page range the request keeps the pages it came with.
    if (printer.printRange() == QPrinter::PageRange) {
        request.fromPage = printer.fromPage();
        request.toPage = printer.toPage();
    }
    return true;
}

bool ScriptedDialogs::printerSetup(QPrinter& printer)
{
    return answerPrinterDialog({QStringLiteral("printerSetup"), {}, Buttons::YesNo, {}, {}},
                               printer);
}
