#include "app/TMainForm.h"

#include "platform/RichEdit.h"

#include <QSplitter>

// Start-up values until the settings file is read here.
void TMainForm::FormCreate()
{
    move(100, 100);
    resize(480, 420);
    for (RichEdit* edit : {TextEdit, CommandEdit}) {
        QFont font = edit->font();
        font.setPointSize(12);
        edit->setFont(font);
        QPalette p = edit->palette();
        p.setColor(QPalette::Base, Qt::white);
        p.setColor(QPalette::Text, Qt::black);
        edit->setPalette(p);
        edit->setWordWrap(true);
    }
    State.SearchFormTop = State.SearchFormLeft = 100;
    State.NewFormTop = State.NewFormLeft = 100;
    State.NewFormWidth = State.NewFormHeight = 300;
    State.PrintFormTop = State.PrintFormLeft = 100;
    Core.IntervalBackupFileName = Folder.defaultIntervalBackup();
    Core.BackupFileName = Folder.defaultBackup();
    setTitle();
}

bool TMainForm::FormClose()
{
    return dialogs().confirm(QStringLiteral("終了します。"), Dialogs::Buttons::YesNo) ==
           Dialogs::Answer::Yes;
}
