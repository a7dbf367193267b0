/*
 * Lets the main form's menu clicks run the command handlers. Most go through runTool, which checks
 * that nothing is loading or running, calls the handler with an empty call and then opens the
 * viewer its result code asks for.
 */
#include "app/TMainForm.h"

#include "command/BackgroundWork.h"
#include "command/CommandContext.h"
#include "command/CommandFamilies.h"
#include "command/ProofreadCommands.h"
#include "command/WriterCommands.h"
#include "document/DocumentGuard.h"
#include "platform/PlatformError.h"
#include "platform/RichEdit.h"

namespace {

// A tool from the menu does what its command does, reporting in the command editor.
void runTool(TMainForm& form, CommandHandler tool)
{
    form.context().guard.requireLoaded();
    if (backgroundWorkRunning())
        throw PlatformError(QStringLiteral(
            "コマンドを実行しています。終わってから、もう一度操作してください。"));
    CommandContext command(form.context());
    // If the tool throws, the two steps below are skipped and no viewer opens.
    tool(command, CommandCall{});
    form.CommandEdit->showStart();
    form.openViewerFor(command.result);
}

} // namespace

void TMainForm::CheckSjisClick()
{
    runTool(*this, runCheckSjis);
}

void TMainForm::CountCharsClick()
{
    runTool(*this, runCountChars);
}

void TMainForm::ZenkakuClick()
{
    runTool(*this, runZenkaku);
}

void TMainForm::HankakuClick()
{
    runTool(*this, runHankaku);
}

void TMainForm::FindClick()
{
    runTool(*this, runFind);
}

void TMainForm::CheckStyleClick()
{
    runTool(*this, runCheckStyle);
}

void TMainForm::CommandListClick()
{
    // Goes around runTool, so the list can be asked for while a file loads or a command runs, and
    // the command editor is not scrolled.
    CommandContext command(context());
    runCommandList(command, CommandCall{});
    openViewerFor(command.result);
}

void TMainForm::GenkoClick()
{
    runTool(*this, runGenko);
}
