#pragma once

#include "core/KorvanCore.h"
#include "core/ProgramFolder.h"
#include "platform/Dialogs.h"

#include <QColor>
#include <QFont>

class DocumentGuard;
class QTimer;
class RichEdit;

// What the dialogs remember between uses in one run: the file dialogs their settings (and the
// save dialog its last name), the font and colour dialogs their last confirmed value.
struct DialogMemory
{
    Dialogs::FileRequest OpenDialog1;
    Dialogs::FileRequest SaveDialog1;
    QFont FontDialog1Font;
    QColor FontDialog1Color;
    QColor ColorDialog1Color;
};

// What a command, a tool window or a helper may act on: the editor's state and the main
// window's parts that the behaviour needs, never the window itself. Built once by the main
// window (or a test's fixture) and handed on by reference.
struct EditorContext
{
    EditorState& state;
    KorvanCore& core;
    RichEdit& textEdit;
    RichEdit& commandEdit;
    QTimer& saveTimer;
    QTimer& backupTimer;
    const ProgramFolder& folder;
    Dialogs& dialogs;
    DialogMemory& dialogMemory;
    DocumentGuard& guard;
};
