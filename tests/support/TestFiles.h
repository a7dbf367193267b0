#pragma once

#include <QByteArray>
#include <QStringList>

// Empty when the file cannot be read.
QByteArray readFileBytes(const QString& path);
void writeFileBytes(const QString& path, const QByteArray& bytes);

// Every file and folder in folder, hidden ones too, by name.
QStringList folderEntries(const QString& folder);
