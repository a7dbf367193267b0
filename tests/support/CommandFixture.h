#pragma once

#include "core/EditorContext.h"
#include "document/DocumentGuard.h"
#include "platform/RichEdit.h"
#include "platform/ScriptedDialogs.h"

#include <QTemporaryDir>
#include <QTimer>

// What a command acts on, without a window: the two editors, the timers, the state and a fresh
// temporary program folder, with dialogs answered from a script.
class CommandFixture
{
public:
    CommandFixture();

    EditorContext& context() { return m_context; }
    ScriptedDialogs& dialogs() { return m_dialogs; }
    KorvanCore& core() { return m_state.core; }
    RichEdit& text() { return m_text; }
    RichEdit& command() { return m_command; }
    QTimer& saveTimer() { return m_saveTimer; }
    QTimer& backupTimer() { return m_backupTimer; }
    QString folder() const { return m_folder.path; }

    // Replaces the command editor's text and runs it as Enter would; the result code.
    QString run(const QString& command);
    // The command editor's text.
    QString output() const { return m_command.text(); }

private:
    QTemporaryDir m_dir;
    ProgramFolder m_folder;
    ScriptedDialogs m_dialogs;
    EditorState m_state;
    DialogMemory m_memory;
    RichEdit m_text;
    RichEdit m_command;
    QTimer m_saveTimer;
    QTimer m_backupTimer;
    DocumentGuard m_guard{m_text};
    EditorContext m_context;
};
