#pragma once

#include <QString>

// Flushes the folder holding path, so a rename into it survives a power loss; a renamed file
// is only durable once its folder entry is. False when the folder cannot be synced.
bool syncFolderOf(const QString& path);
