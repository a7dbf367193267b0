#pragma once

#include "app/KorvanCore.h"
#include "app/ProgramFolder.h"

class Dialogs;
class QTimer;
class RichEdit;

// What a command may act on.
class CommandContext
{
public:
    KorvanCore& core;
    RichEdit& commandEdit;
    RichEdit& textEdit;
    QTimer& saveTimer;
    QTimer& backupTimer;
    const ProgramFolder& folder;
    Dialogs& dialogs;
    QString result = QStringLiteral("Empty");
};
