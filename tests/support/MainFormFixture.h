#pragma once

#include "TestFiles.h"
#include "app/TMainForm.h"
#include "platform/RichEdit.h"
#include "platform/ScriptedDialogs.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>

// A real main window in a fresh temporary program folder, answering dialogs from a script.
class MainFormFixture
{
public:
    MainFormFixture();
    ~MainFormFixture();

    TMainForm& form() { return *m_form; }
    ScriptedDialogs& dialogs() { return m_dialogs; }
    RichEdit& text() { return *m_form->TextEdit; }
    RichEdit& command() { return *m_form->CommandEdit; }
    QString folder() const { return m_dir.path() + u'/'; }

    // Replaces the command editor's text and presses Enter in it, as a user would.
    void runCommand(const QString& command);
    // The command editor's text without the line break Enter added after the output.
    QString output() const;
    // The document's text with CR LF breaks.
    QString document() const { return m_form->TextEdit->text(); }

    // Rebuilds the window on the same program folder (a second run of the program).
    void restart();

private:
    QTemporaryDir m_dir;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<TMainForm> m_form;
};

// A tick as the timer delivers it: through the window's own connection and error guard.
void tick(QTimer* timer);
