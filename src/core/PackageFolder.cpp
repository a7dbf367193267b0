/*
 * Looks for the folder among the paths in the package's dpkg file lists and stops at the first
 * hit.
 */
#include "core/PackageFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool ownedByPackage(const QString& folder, const QString& dpkgInfo)
{
    // Both the path as given and the one with links resolved are looked for; the latter is empty
    // when the folder does not exist.
    QStringList names{QDir::cleanPath(folder)};
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (!canonical.isEmpty())
        names << canonical;
    const QDir info(dpkgInfo);
    // korvan:amd64.list where the package is multi-arch.
    for (const QString& list : info.entryList(
             {QStringLiteral("korvan.list"), QStringLiteral("korvan:*.list")}, QDir::Files)) {
        QFile file(info.filePath(list));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            if (names.contains(line))
                return true;
        }
    }
    return false;
}
