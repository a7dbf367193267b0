/*
 * Drives a real window through key events and checks its dialog script on destruction.
 */
#include "MainFormFixture.h"

#include "DialogScript.h"

#include <QKeyEvent>
#include <QTimer>

MainFormFixture::MainFormFixture()
{
    m_form = std::make_unique<TMainForm>(ProgramFolder{folder()}, m_dialogs);
}

MainFormFixture::~MainFormFixture()
{
    verifyScriptUsedUp(m_dialogs);
}

void MainFormFixture::restart()
{
    // Assigning directly would build the new window while the old one still exists.
    m_form.reset();
    m_form = std::make_unique<TMainForm>(ProgramFolder{folder()}, m_dialogs);
}

void MainFormFixture::runCommand(const QString& command)
{
    RichEdit& edit = *m_form->CommandEdit;
    edit.setText(command);
    edit.moveCursor(QTextCursor::End);
    QTest::keyClick(&edit, Qt::Key_Return);
}

QString MainFormFixture::output() const
{
    QString t = m_form->CommandEdit->text();
    // Only one break is removed, so further empty lines in the output stay visible.
    if (t.endsWith(QStringLiteral("\r\n")))
        t.chop(2);
    return t;
}

void tick(QTimer* timer)
{
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection));
}
