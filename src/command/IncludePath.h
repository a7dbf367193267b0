#pragma once

#include <QString>

// Where an include file name typed in a command leads.
struct IncludePath
{
    // The program folder, "/include/" and the name as typed: what the user is shown.
    QString joined;
    // The regular file to read, resolved; empty when there is none inside the include folder.
    QString file;
};

// The name stays inside the include folder of programFolder: an absolute name, a ".." step,
// or a symbolic link that leads out of the folder gives no file, as a missing one does.
IncludePath resolveIncludePath(const QString& programFolder, const QString& name);
