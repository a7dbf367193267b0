/*
 * Switches the read-only state, shows a stored text and stores a new one, with the clipboard, the
 * memo and twelve slots as the stores. The handlers settle their arguments before clearing the
 * command editor, so a NotRun leaves the command and the stores as they were. A text to show goes
 * into the command editor, or a result code names the form to open.
 */
#include "command/CommandContext.h"
#include "command/CommandFamilies.h"
#include "document/DocumentGuard.h"
#include "platform/RichEdit.h"
#include "platform/StrToInt.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

constexpr int kSlots = 12;

// A slot number, or nullopt when outside the twelve; text that is no number throws.
std::optional<int> slotNumber(QStringView argument)
{
    const qint32 n = StrToInt(argument.toString());
    // Slots run from 0 to 11, so both -1 and 12 give nullopt.
    if (n < 0 || n >= kSlots)
        return std::nullopt;
    return n;
}

QString clipboardText()
{
    return QGuiApplication::clipboard()->text();
}

} // namespace

CommandOutcome runReadOnly(CommandContext& context, const CommandCall& call)
{
    bool readOnly;
    // The match is exact: "True" or an empty argument ends as NotRun with the state unchanged.
    if (call.arg1 == u"true")
        readOnly = true;
    else if (call.arg1 == u"false")
        readOnly = false;
    else
        return CommandOutcome::NotRun;
    context.guard.setReadOnly(readOnly);
    context.commandEdit.clearText();
    return CommandOutcome::Ran;
}

CommandOutcome runScan(CommandContext& context, const CommandCall& call)
{
    const QStringView source = call.arg1;
    const QStringView mode = call.arg2;
    if (source.isEmpty() || mode.isEmpty())
        return CommandOutcome::NotRun;
    std::optional<int> slot;
    QString prefix;
    if (source == u"clp") {
        prefix = QStringLiteral("SCANCLP");
    } else if (source == u"memo") {
        prefix = QStringLiteral("SCANMEMO");
    } else {
        slot = slotNumber(source); // a source that is no number is reported whatever the mode
        if (!slot)
            return CommandOutcome::NotRun;
        prefix = QStringLiteral("SCANM");
    }
    const bool here = mode == u"this";
    if (!here && mode != u"new")
        return CommandOutcome::NotRun;

    // Past the checks above, slot holds a number whenever the source is neither clp nor memo, so
    // the dereference has a value.
    const QString shown = source == u"clp"    ? clipboardText()
                          : source == u"memo" ? context.core.MemoText
                                              : context.core.MemorySlots[size_t(*slot)];
    context.commandEdit.clearText();
    if (here) {
        context.commandEdit.setText(shown);
        // As after a paste: the Enter key's line break goes behind the text, not before it.
        context.commandEdit.moveCursor(QTextCursor::End);
    } else if (slot)
        context.core.ViewText = shown;
    // Source clp with mode this gives SCANCLP_THIS_FORM. Slot 3 with mode new gives
    // SCANM_NEW_FORM; the code does not carry the slot number, and the text travels in ViewText.
    context.result = prefix + (here ? QStringLiteral("_THIS_FORM") : QStringLiteral("_NEW_FORM"));
    return CommandOutcome::Ran;
}

CommandOutcome runPrint(CommandContext& context, const CommandCall& call)
{
    const QStringView target = call.arg1;
    const QString value = call.arg2.toString();
    if (target.isEmpty() || value.isEmpty())
        return CommandOutcome::NotRun;
    if (target == u"clp") {
        context.commandEdit.clearText();
        // Linux programs expect LF line breaks on the clipboard, as the editors put there.
        QString plain = value;
        plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QGuiApplication::clipboard()->setText(plain);
    } else if (target == u"memo") {
        context.commandEdit.clearText();
        // The memo grows with each call and a blank line closes the entry, whereas a slot is
        // overwritten.
        context.core.MemoText += value + QStringLiteral("\n\n");
    } else if (target == u"edit") {
        // This is the one target that changes the document, so the others still work when it is
        // read-only. A refusal throws before the command is cleared.
        context.guard.requireWritable();
        context.commandEdit.clearText();
        context.textEdit.replaceSelection(value);
    } else {
        const auto slot = slotNumber(target);
        if (!slot)
            return CommandOutcome::NotRun;
        context.commandEdit.clearText();
        context.core.MemorySlots[size_t(*slot)] = value;
    }
    return CommandOutcome::Ran;
}
