#pragma once

#include <QString>

class QWidget;
struct EditorContext;
struct ViewerList;

// For the result codes that ask for one, opens a new viewer window owned by owner, makes it
// the newest of viewers and fills it: with ViewText, the clipboard, the memo or the command
// list file.
void openViewerFor(EditorContext& context, ViewerList& viewers, QWidget* owner,
                   const QString& commandResult);
