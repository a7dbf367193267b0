#include "app/TMainForm.h"

#include "document/BackupFiles.h"
#include "document/DocumentFile.h"
#include "document/DocumentGuard.h"
#include "platform/RichEdit.h"

// A file still loading is only partly in the editor: no tick may write it anywhere.

void TMainForm::SaveTimerTimer()
{
    if (Core.isUntitled() || context().guard.loading())
        return;
    const QString path = Core.FileName;
    // The file is rewritten at every tick, changed or not; a failed write leaves the
    // document counted as unsaved.
    if (m_saveTicks.write(path, [&] { writeDocumentFile(path, TextEdit->text()); }))
        TextEdit->setModified(false);
}

void TMainForm::BackupTimerTimer()
{
    if (context().guard.loading())
        return;
    const QString path = intervalBackupPath(Core, Folder);
    if (m_backupTicks.write(path, [&] { writeBackupFile(path, TextEdit->text()); }))
        TextEdit->setModified(false);
}
