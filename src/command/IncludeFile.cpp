#include "command/IncludeFile.h"

#include "platform/Cp932.h"
#include "platform/PlatformError.h"

#include <QFile>

QString includeFileText(QByteArrayView bytes)
{
    const QString decoded = Cp932::decode(bytes).text;
    QString text;
    text.reserve(decoded.size() + decoded.size() / 16);
    const qsizetype n = decoded.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = decoded[i];
        if (c == u'\r') {
            // CR CR LF and CR LF are one break, as is a lone CR.
            if (i + 2 < n && decoded[i + 1] == u'\r' && decoded[i + 2] == u'\n')
                i += 2;
            else if (i + 1 < n && decoded[i + 1] == u'\n')
                i += 1;
            text += QStringLiteral("\r\n");
        } else if (c == u'\n') {
            text += QStringLiteral("\r\n");
        } else {
            text += c;
        }
    }
    return text;
}

std::optional<QString> includeBlock(QStringView fileText, QStringView name)
{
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
    return fileText.mid(start, e - start).toString();
}

QString readIncludeFile(const QString& path, const QString& shownPath)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PlatformError(QStringLiteral("ファイル %1 は開けません").arg(shownPath));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw PlatformError(QStringLiteral("ファイル %1 は開けません").arg(shownPath));
    return includeFileText(bytes);
}
