#include "tools/CommandViewer.h"

#include "core/EditorContext.h"
#include "core/ListingFollow.h"
#include "document/DocumentFile.h"
#include "document/DocumentGuard.h"
#include "platform/Guard.h"
#include "platform/RichEdit.h"
#include "platform/TextEntry.h"
#include "tools/TNewForm.h"
#include "tools/ViewerList.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>

namespace {

const QString kCommandList = QStringLiteral("comlist.sys");

enum class Fill { None, ViewText, Clipboard, Memo, CommandList };

Fill fillFor(const QString& result)
{
    // The CP932 audit, find and the style check leave their lists in ViewText as well.
    if (result == QLatin1String("VIEW_INC_NEW_FORM") || result == QLatin1String("SCANM_NEW_FORM") ||
        result == QLatin1String("CHECK_SJIS_NEW_FORM") || result == QLatin1String("FIND_NEW_FORM") ||
        result == QLatin1String("CHECK_STYLE_NEW_FORM"))
        return Fill::ViewText;
    if (result == QLatin1String("SCANCLP_NEW_FORM"))
        return Fill::Clipboard;
    if (result == QLatin1String("SCANMEMO_NEW_FORM"))
        return Fill::Memo;
    if (result == QLatin1String("COMMAND_LIST"))
        return Fill::CommandList;
    return Fill::None;
}

std::optional<Listing> listingFor(const QString& result)
{
    if (result == QLatin1String("CHECK_SJIS_NEW_FORM"))
        return Listing::Characters;
    if (result == QLatin1String("FIND_NEW_FORM"))
        return Listing::Matches;
    if (result == QLatin1String("CHECK_STYLE_NEW_FORM"))
        return Listing::Style;
    return std::nullopt;
}

// Puts the text editor's caret on the finding a listing line names, selecting it, and brings
// the main window to the front. A listing made before later edits still leads to its line and
// column, as near as they now are.
void follow(EditorContext& context, QWidget* owner, Listing kind, const QString& needle,
            QStringView listingLine)
{
    const std::optional<ListedPlace> place = listedPlace(listingLine);
    if (!place)
        return;
    context.guard.requireLoaded();
    RichEdit& edit = context.textEdit;
    qsizetype lineStart = 0;
    const QStringView line = textLine(edit.text(), place->line, &lineStart);
    const LineSpan span = listedFinding(kind, needle, listingLine, line, place->column);
    edit.setSelection(lineStart + span.start, span.length);
    edit.ensureCursorVisible();
    owner->raise();
    owner->activateWindow();
    edit.setFocus();
}

// The current folder comes first; a program started from a desktop menu runs in the home
// folder, so the copy beside the program is the fallback. When neither exists the bare name
// is passed on, so the error names the file as the user knows it.
QString commandListPath(const ProgramFolder& folder)
{
    if (QFileInfo(kCommandList).isFile())
        return kCommandList;
    const QString beside = folder.shippedFile(kCommandList);
    if (QFileInfo(beside).isFile())
        return beside;
    return kCommandList;
}

} // namespace

void openViewerFor(EditorContext& context, ViewerList& viewers, QWidget* owner,
                   const QString& commandResult)
{
    const Fill fill = fillFor(commandResult);
    if (fill == Fill::None)
        return;
    auto* viewer = new TNewForm(context.state, viewers, owner);
    viewers.newest = viewer;
    viewer->show();
    RichEdit& edit = *viewer->NewEdit;
    if (const std::optional<Listing> kind = listingFor(commandResult)) {
        const QString needle = *kind == Listing::Matches ? rememberedFindText() : QString();
        viewer->onFollow = [&context, owner, kind = *kind, needle](QStringView line) {
            guarded(context.dialogs, [&] { follow(context, owner, kind, needle, line); });
        };
    }
    switch (fill) {
    case Fill::ViewText:
        edit.setText(context.core.ViewText);
        break;
    case Fill::Clipboard:
        edit.setText(TextEntry::clipboardText());
        break;
    case Fill::Memo:
        edit.setText(context.core.MemoText);
        break;
    case Fill::CommandList:
        loadDocumentFile(edit, commandListPath(context.folder));
        break;
    case Fill::None:
        break;
    }
}
