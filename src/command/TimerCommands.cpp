#include "command/CommandContext.h"
#include "command/CommandFamilies.h"
#include "document/BackupFiles.h"
#include "document/DocumentFile.h"
#include "platform/RichEdit.h"
#include "platform/StrToInt.h"

#include <QTimer>
#include <limits>

namespace {

// The longest period, in seconds, whose milliseconds a timer can hold.
constexpr qint32 maxIntervalSeconds = std::numeric_limits<int>::max() / 1000;

void say(CommandContext& context, const QString& message)
{
    context.commandEdit.clearText();
    context.commandEdit.addLine(message);
}

// QTimer::start restarts a running countdown; asking for the state a timer already has must
// leave it alone.
void setEnabled(QTimer& timer, bool on)
{
    if (on && !timer.isActive())
        timer.start();
    else if (!on)
        timer.stop();
}

CommandOutcome switchTimer(CommandContext& context, const CommandCall& call, QTimer& timer,
                           const QString& name)
{
    const bool on = call.arg1 == u"on";
    if (!on && call.arg1 != u"off")
        return CommandOutcome::NotRun;
    setEnabled(timer, on);
    say(context, name + (on ? QStringLiteral(" ON") : QStringLiteral(" OFF")));
    return CommandOutcome::Ran;
}

CommandOutcome setPeriod(CommandContext& context, const CommandCall& call, QTimer& timer,
                         const QString& name)
{
    if (call.arg1.isEmpty())
        return CommandOutcome::NotRun;
    const qint32 seconds = StrToInt(call.arg1.toString());
    if (seconds < 1)
        return CommandOutcome::NotRun;
    if (seconds > maxIntervalSeconds) {
        say(context, QStringLiteral("%1 %2 is too long (at most %3)")
                         .arg(name)
                         .arg(seconds)
                         .arg(maxIntervalSeconds));
        return CommandOutcome::Ran;
    }
    // setInterval restarts a running countdown, so only a real change may reach it.
    if (timer.interval() != seconds * 1000)
        timer.setInterval(seconds * 1000);
    say(context, name + u' ' + QString::number(seconds));
    return CommandOutcome::Ran;
}

} // namespace

CommandOutcome runSaveTimer(CommandContext& context, const CommandCall& call)
{
    return switchTimer(context, call, context.saveTimer, QStringLiteral("SaveTimer"));
}

CommandOutcome runBackupTimer(CommandContext& context, const CommandCall& call)
{
    return switchTimer(context, call, context.backupTimer, QStringLiteral("BackupTimer"));
}

CommandOutcome runSaveInterval(CommandContext& context, const CommandCall& call)
{
    return setPeriod(context, call, context.saveTimer, QStringLiteral("SaveInterval"));
}

CommandOutcome runBackupInterval(CommandContext& context, const CommandCall& call)
{
    return setPeriod(context, call, context.backupTimer, QStringLiteral("BackupInterval"));
}

CommandOutcome runCurDir(CommandContext& context, const CommandCall&)
{
    say(context, context.folder.path);
    return CommandOutcome::Ran;
}

CommandOutcome runBk(CommandContext& context, const CommandCall&)
{
    const QString path = backupPath(context.core, context.folder);
    // A failed write ends the run here, with the command kept and the document still
    // counted as unsaved; a character that cannot be stored gets the caret.
    makeFolderFor(path);
    writeEditorDocument(context.textEdit, path);
    context.commandEdit.clearText();
    context.textEdit.setModified(false);
    return CommandOutcome::Ran;
}
