#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

// An include file's text: CP932 decoded, every line break (CR CR LF, CR LF, LF or a lone CR)
// made one CR LF, as documents are read.
QString includeFileText(QByteArrayView bytes);

// The text of the block named name: from the end of the first "#define_name_" to the first
// "#end_name_" after it, the line breaks next to the markers included. Markers are plain text
// and do not nest. nullopt when either marker is missing.
std::optional<QString> includeBlock(QStringView fileText, QStringView name);

// Reads and converts the file at path; throws PlatformError "ファイル %s は開けません" with
// shownPath when it cannot be read.
QString readIncludeFile(const QString& path, const QString& shownPath);
