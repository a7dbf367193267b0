#include "document/ForeignFiles.h"

#include "core/Messages.h"
#include "document/DocumentFile.h"
#include "document/EncodingDetection.h"
#include "platform/Dialogs.h"
#include "platform/PlatformError.h"

#include <QFile>
#include <QFileInfo>

bool askToReadForeign(Dialogs& dialogs, const QString& path, ForeignEncoding encoding)
{
    const QString name = foreignEncodingName(encoding);
    const QString question =
        QStringLiteral("%1 は %2 のファイルのようです。%2 として読み込みますか?\n"
                       "保存すると CP932 で書き込みます。")
            .arg(QFileInfo(path).fileName(), name);
    return dialogs.confirm(question, Dialogs::Buttons::YesNo) == Dialogs::Answer::Yes;
}

std::optional<ForeignText> askForeignText(Dialogs& dialogs, const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() == 0)
        return std::nullopt;
    // Most files are CP932 and tell so in their first bytes; only the others are read whole.
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt; // the load itself reports it
        const QByteArray start = file.read(qint64(1) << 16);
        // A failed read is the open's failure, whichever read meets it first.
        if (file.error() != QFileDevice::NoError)
            throw PlatformError(Messages::cannotOpen(path));
        if (ruledOutByStart(start))
            return std::nullopt;
    }
    // Read, not mapped: a file cut short by another program while mapped would end the
    // program, and the document with it.
    QByteArray bytes;
    try {
        bytes = readDocumentBytes(path);
    } catch (const PlatformError&) {
        return std::nullopt;
    }
    const ForeignEncoding encoding = detectForeignEncoding(bytes);
    if (encoding == ForeignEncoding::None)
        return std::nullopt;
    if (!askToReadForeign(dialogs, path, encoding))
        return std::nullopt;
    std::optional<QString> text = decodeForeign(encoding, bytes);
    if (!text)
        return std::nullopt;
    return ForeignText{std::move(*text), encoding, bytes};
}
