#include "document/BackupFiles.h"

#include "core/KorvanCore.h"
#include "core/ProgramFolder.h"
#include "document/DocumentFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString resolve(const QString& name, const QString& defaultPath, const ProgramFolder& folder)
{
    if (name == KorvanCore::DefaultBackup)
        return defaultPath;
    // The process's current folder depends on how the program was started; the program
    // folder, which cur_dir shows, does not.
    if (QDir::isRelativePath(name))
        return folder.path + name;
    return name;
}

} // namespace

QString intervalBackupPath(const KorvanCore& core, const ProgramFolder& folder)
{
    return resolve(core.IntervalBackupFileName, folder.defaultIntervalBackup(), folder);
}

QString backupPath(const KorvanCore& core, const ProgramFolder& folder)
{
    return resolve(core.BackupFileName, folder.defaultBackup(), folder);
}

void makeFolderFor(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
}

void writeBackupFile(const QString& path, const QString& text)
{
    makeFolderFor(path);
    writeDocumentFile(path, text);
}
