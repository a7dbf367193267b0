#include "MainFormFixture.h"

#include <QFile>
#include <QKeyEvent>

MainFormFixture::MainFormFixture()
{
    m_form = std::make_unique<TMainForm>(ProgramFolder{folder()}, m_dialogs);
}

MainFormFixture::~MainFormFixture() = default;

void MainFormFixture::restart()
{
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
    if (t.endsWith(QStringLiteral("\r\n")))
        t.chop(2);
    return t;
}

QByteArray readFileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void writeFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
}
