#pragma once

#include <QString>

class KorvanCore;
struct ProgramFolder;

// Path of the file each backup tick writes: IntervalBackupFileName, or the program folder's
// backup/backup.tbk for "Defalt". A relative name is taken from the program folder.
QString intervalBackupPath(const KorvanCore& core, const ProgramFolder& folder);
// Path of the file the command bk writes, from BackupFileName as above (backup/backup.bk).
QString backupPath(const KorvanCore& core, const ProgramFolder& folder);

// Creates every missing folder of path. A folder that cannot be made is not reported here:
// the write that follows reports it.
void makeFolderFor(const QString& path);

// Writes text to a backup file, first creating every missing folder of its path. Throws
// PlatformError as writeDocumentFile does.
void writeBackupFile(const QString& path, const QString& text);
