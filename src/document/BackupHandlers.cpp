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
    if (!m_saveTicks.write(path, [&] { writeEditorText(*TextEdit, path, DocumentWrite::Save); }))
        return;
    TextEdit->setModified(false);
    if (!Core.convertedFrom.isEmpty()) {
        Core.convertedFrom.clear(); // written as CP932
        setTitle();
    }
}

void TMainForm::BackupTimerTimer()
{
    if (context().guard.loading())
        return;
    // The document's own file was not written: it stays modified, so new, open and exit still
    // offer to save it, and a later tick cannot back up an emptied editor over the only copy.
    const QString path = intervalBackupPath(Core, Folder);
    m_backupTicks.write(path, [&] { writeBackupFile(path, TextEdit->text()); });
}
