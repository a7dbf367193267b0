#pragma once

#include <QString>

// True when the Debian package installed folder: dpkg's list of the package's files (in
// dpkgInfo) names it. Such a folder is never where settings and backups go, even for root, who
// can write it: apt purge would leave them there.
bool ownedByPackage(const QString& folder,
                    const QString& dpkgInfo = QStringLiteral("/var/lib/dpkg/info"));
