#pragma once

#include "core/EditorContext.h"

// What one command run acts on, and the result code it leaves.
struct CommandContext : EditorContext
{
    explicit CommandContext(const EditorContext& editor) : EditorContext(editor) {}

    QString result = QStringLiteral("Empty");
    bool ran = false; // a command ran and wrote its output
};
