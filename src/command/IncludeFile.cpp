/*
 * Reads an include file and cuts a named block out of it, with CR LF for each line break.
 */
#include "command/IncludeFile.h"

#include "core/Messages.h"
#include "document/DocumentFile.h"
#include "platform/PlatformError.h"

#include <QFile>

QString includeFileText(QByteArrayView bytes)
{
    // Breaks are read as a document's are; a block goes into the editor with CR LF.
    const QString decoded = decodeDocumentText(bytes).text;
    QString text;
    text.reserve(decoded.size() + decoded.count(u'\n'));
    for (const QChar c : decoded) {
        if (c == u'\n')
            text += u'\r';
        text += c;
    }
    return text;
}

std::optional<QString> includeBlock(QStringView fileText, QStringView name)
{
    // The closing "_" keeps the name "top" from matching "#define_top2_".
    QString define = QStringLiteral("#define_");
    define.append(name).append(u'_');
    const qsizetype d = fileText.indexOf(define);
    if (d < 0)
        return std::nullopt;
    const qsizetype start = d + define.size();
    QString end = QStringLiteral("#end_");
    end.append(name).append(u'_');
    const qsizetype e = fileText.indexOf(end, start);
    if (e < 0)
        return std::nullopt;
    // With "#define_a_", CR LF, "x", CR LF, "#end_a_" start is 10 and e is 15, so the block is "x"
    // with a break on each side.
    return fileText.mid(start, e - start).toString();
}

QString readIncludeFile(const QString& path, const QString& shownPath)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PlatformError(Messages::cannotOpen(shownPath));
    const QByteArray bytes = file.readAll();
    // readAll returns what it got before a failure without reporting one, so the error state is
    // checked too; otherwise a cut-off file would pass as whole.
    if (file.error() != QFileDevice::NoError)
        throw PlatformError(Messages::cannotOpen(shownPath));
    return includeFileText(bytes);
}
