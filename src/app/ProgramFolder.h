#pragma once

#include <QString>

// The program's folder, ending with "/": settings, backups, includes and comlist.sys live here.
struct ProgramFolder
{
    QString path;

    QString file(const QString& name) const { return path + name; }
    // The default backup paths keep the doubled separator they have always had.
    QString defaultIntervalBackup() const { return path + QStringLiteral("/backup/backup.tbk"); }
    QString defaultBackup() const { return path + QStringLiteral("/backup/backup.bk"); }
};

// The file-name part of a path: what follows its last "/".
QString fileNamePart(const QString& path);
