#pragma once

#include <QString>

// The program's folder, ending with "/": settings, backups, includes and comlist.sys live here.
struct ProgramFolder
{
    QString path;
    // Where the files the program ships with lie (the executable's folder, ending with "/");
    // empty means the same as path.
    QString shipped;

    QString file(const QString& name) const { return path + name; }
    QString shippedFile(const QString& name) const
    {
        return (shipped.isEmpty() ? path : shipped) + name;
    }
    // The default backup paths keep the doubled separator they have always had.
    QString defaultIntervalBackup() const { return path + QStringLiteral("/backup/backup.tbk"); }
    QString defaultBackup() const { return path + QStringLiteral("/backup/backup.bk"); }
};

// The file-name part of a path: what follows its last "/".
QString fileNamePart(const QString& path);

// True when a file can be created in folder, found by creating (and removing) one: permission
// bits do not tell, e.g. for root or on a read-only mount.
bool canCreateFilesIn(const QString& folder);

// The user's own folder for the program's files: $XDG_DATA_HOME/korvan, ~/.local/share/korvan.
QString userDataFolder();

// The executable's folder when it can be written (a portable copy, a build folder); otherwise
// the user's folder, which on first use gets the shipped include files.
ProgramFolder chooseProgramFolder(const QString& executableFolder, bool executableFolderWritable,
                                  const QString& userFolder);
