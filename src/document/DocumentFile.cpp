#include "document/DocumentFile.h"

#include "platform/RichEdit.h"

// Placeholder until the document file format lands.
qsizetype loadDocumentFile(RichEdit&, const QString& path)
{
    throw PlatformError(QStringLiteral("ファイル %1 は開けません").arg(path));
}

void writeDocumentFile(const QString& path, const QString&)
{
    throw PlatformError(QStringLiteral("%1 に書き込めません").arg(path));
}
