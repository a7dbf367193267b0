#include "core/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryFile>

QString fileNamePart(const QString& path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

namespace {

QString withSlash(const QString& folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

// Only a folder made now gets the examples, so files the user deleted stay deleted.
void copyShippedIncludes(const QString& from, const QString& to)
{
    if (QFileInfo::exists(to) || !QFileInfo(from).isDir() || !QDir().mkpath(to))
        return;
    const QDir source(from);
    for (const QFileInfo& file : source.entryInfoList(QDir::Files | QDir::Readable)) {
        const QString target = to + u'/' + file.fileName();
        // An installed copy may be read-only; the user's copy is theirs to edit.
        if (QFile::copy(file.filePath(), target))
            QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner);
    }
}

} // namespace

bool canCreateFilesIn(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        return false;
    QTemporaryFile probe(withSlash(folder) + QStringLiteral(".korvan-write-XXXXXX"));
    return probe.open();
}

QString userDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/korvan");
}

ProgramFolder chooseProgramFolder(const QString& executableFolder, bool executableFolderWritable,
                                  const QString& userFolder)
{
    const QString shipped = withSlash(executableFolder);
    if (executableFolderWritable)
        return ProgramFolder{shipped, shipped};
    const QString own = withSlash(userFolder);
    // When this fails the first write names the folder in its error box.
    QDir().mkpath(own);
    copyShippedIncludes(shipped + QStringLiteral("include"), own + QStringLiteral("include"));
    return ProgramFolder{own, shipped};
}
