/*
 * Builds one EditorContext over the fixture's own members, which are declared before it, and runs
 * each command by loading its text and interpreting it through a new CommandContext.
 */
#include "CommandFixture.h"

#include "command/CommandContext.h"
#include "command/CommandInterpreter.h"

CommandFixture::CommandFixture()
    : m_folder{m_dir.path() + u'/'},
      m_context{m_state,     m_state.core, m_text,   m_command, m_saveTimer,
                m_backupTimer, m_folder,   m_dialogs, m_memory, m_guard}
{
    m_saveTimer.setInterval(1000);
    m_backupTimer.setInterval(1000);
}

QString CommandFixture::run(const QString& command)
{
    m_command.setText(command);
    CommandContext context(m_context);
    return CommandInterpreter(context);
}
