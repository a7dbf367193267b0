#include "document/DocumentFile.h"

#include "platform/AtomicWrite.h"
#include "platform/Cp932.h"
#include "platform/RichEdit.h"
#include "platform/RtfReader.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Editor positions are int inside the text control; one byte never makes more than one
// character, so this keeps every position in range.
constexpr qint64 kMaxFileBytes = qint64(1) << 30;

QString cannotOpen(const QString& path)
{
    return QStringLiteral("ファイル %1 は開けません").arg(path);
}

QString cannotWrite(const QString& path)
{
    return QStringLiteral("%1 に書き込めません").arg(path);
}

// CR CR LF (as an old text-mode writer stored a break), CR LF, LF and a lone CR each become
// one "\n", in place.
void normalizeBreaks(QString& text)
{
    char16_t* d = reinterpret_cast<char16_t*>(text.data());
    const qsizetype n = text.size();
    qsizetype o = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = d[i];
        if (c != u'\r') {
            d[o++] = c;
            continue;
        }
        if (i + 1 < n && d[i + 1] == u'\n')
            ++i;
        else if (i + 2 < n && d[i + 1] == u'\r' && d[i + 2] == u'\n')
            i += 2;
        d[o++] = u'\n';
    }
    text.truncate(o);
}

// Every LF not already preceded by CR gets one; CR and LF never occur inside a CP932 pair.
QByteArray withCrLf(QByteArray bytes)
{
    qsizetype lone = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            ++lone;
    if (lone == 0)
        return bytes;
    QByteArray out;
    out.reserve(bytes.size() + lone);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            out += '\r';
        out += bytes[i];
    }
    return out;
}

[[noreturn]] void throwUnencodable(QStringView text, qsizetype index, bool joinsNext)
{
    char32_t code = text[index].unicode();
    qsizetype units = 1;
    if (QChar::isHighSurrogate(code) && index + 1 < text.size() &&
        text[index + 1].isLowSurrogate()) {
        code = QChar::surrogateToUcs4(text[index], text[index + 1]);
        units = 2;
    }
    // Line and editor position: a lone LF counts as a break of two, like CR LF.
    qsizetype line = 1;
    qsizetype position = index;
    for (qsizetype i = 0; i < index; ++i) {
        if (text[i] != u'\n')
            continue;
        ++line;
        if (i == 0 || text[i - 1] != u'\r')
            ++position;
    }
    const QString shown = text.mid(index, units).toString();
    if (joinsNext) {
        const QString message =
            QStringLiteral("%1 行目の読めなかったバイト %2 は、後ろの文字「%3」と続けて別の文字として"
                           "読まれてしまうため保存できません。ファイルは書き込まれていません。")
                .arg(QString::number(line),
                     QStringLiteral("0x") + QString::number(uint(code & 0xFF), 16).toUpper(),
                     text.mid(index + 1, 1).toString());
        throw UnencodableError(message, position);
    }
    const QString message =
        QStringLiteral("%1 行目の文字「%2」(U+%3) は Shift_JIS で保存できない文字です。"
                       "ファイルは書き込まれていません。")
            .arg(QString::number(line), shown,
                 QStringLiteral("%1").arg(uint(code), 4, 16, QLatin1Char('0')).toUpper());
    throw UnencodableError(message, position);
}

} // namespace

QByteArray readDocumentBytes(const QString& path, const std::atomic_bool* cancelled)
{
    // A pipe or device would block the open or never end: only regular files are read.
    if (!QFileInfo(path).isFile())
        throw PlatformError(cannotOpen(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PlatformError(cannotOpen(path));
    if (file.size() > kMaxFileBytes)
        throw PlatformError(QStringLiteral("ファイル %1 は大きすぎて開けません").arg(path));
    // In blocks, so a cancelled load stops soon even on a slow disk.
    constexpr qint64 kBlock = qint64(8) << 20;
    QByteArray bytes;
    bytes.reserve(file.size());
    while (!(cancelled && cancelled->load())) {
        const QByteArray block = file.read(std::min(kBlock, kMaxFileBytes - bytes.size()));
        if (file.error() != QFileDevice::NoError)
            throw PlatformError(cannotOpen(path));
        if (block.isEmpty())
            break;
        bytes += block;
    }
    return bytes;
}

DecodedText decodeDocumentText(QByteArrayView bytes)
{
    Cp932::Decoded decoded = Cp932::decode(bytes);
    normalizeBreaks(decoded.text);
    return {std::move(decoded.text), decoded.invalidBytes};
}

qsizetype documentPieceEnd(QByteArrayView bytes, qsizetype from, qsizetype size)
{
    const auto isBreak = [&](qsizetype i) { return bytes[i] == '\r' || bytes[i] == '\n'; };
    for (qsizetype i = std::max<qsizetype>(from + std::max<qsizetype>(size, 1), 1);
         i < bytes.size(); ++i)
        if (isBreak(i - 1) && !isBreak(i))
            return i;
    return bytes.size();
}

qsizetype loadDocumentFile(RichEdit& edit, const QString& path)
{
    const QByteArray bytes = readDocumentBytes(path);
    if (bytes.startsWith("{\\rtf")) {
        if (const std::optional<RtfDocument> rtf = readRtf(bytes)) {
            loadRtf(edit, *rtf);
            return rtf->invalidBytes;
        }
    }
    const DecodedText decoded = decodeDocumentText(bytes);
    edit.setText(decoded.text);
    return decoded.invalidBytes;
}

void writeDocumentFile(const QString& path, const QString& text)
{
    const Cp932::Encoded encoded = Cp932::encode(text);
    if (encoded.badIndex >= 0)
        throwUnencodable(text, encoded.badIndex, encoded.joinsNext);
    const QByteArray bytes = withCrLf(encoded.bytes);

    // Also when only the folder flush failed: the user must not take the file as saved.
    if (!writeFileAtomically(path, bytes))
        throw PlatformError(cannotWrite(path));
}

void writeEditorDocument(RichEdit& edit, const QString& path)
{
    try {
        writeDocumentFile(path, edit.text());
    } catch (const UnencodableError& e) {
        edit.setCaret(e.position());
        edit.setFocus();
        throw;
    }
}
