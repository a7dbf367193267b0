#include "document/DocumentFile.h"

#include "core/Messages.h"
#include "document/CrashJournal.h"
#include "document/WriteLeftovers.h"
#include "platform/AtomicWrite.h"
#include "platform/Cp932.h"
#include "platform/LargeBuffers.h"
#include "platform/RichEdit.h"
#include "platform/RtfReader.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// Editor positions are int inside the text control; one byte never makes more than one
// character, so this keeps every position in range.
constexpr qint64 kMaxFileBytes = qint64(1) << 30;

QString cannotOpen(const QString& path)
{
    return Messages::cannotOpen(path);
}

QString tooLarge(const QString& path)
{
    return QStringLiteral("ファイル %1 は大きすぎて開けません").arg(path);
}

QString cannotWrite(const QString& path)
{
    return Messages::cannotWrite(path);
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

// The text in pieces of about kPiece characters that each end after an LF, so that no CP932
// pair, no CR LF and no kept byte with its follower is cut: encode() sees each piece as it
// would see the whole text.
constexpr qsizetype kPiece = qsizetype(1) << 15;

template <typename F> void forEachPiece(QStringView text, F&& f)
{
    for (qsizetype from = 0; from < text.size();) {
        qsizetype end = text.indexOf(u'\n', std::min(from + kPiece, text.size()) - 1);
        end = end < 0 ? text.size() : end + 1;
        f(from, text.mid(from, end - from));
        from = end;
    }
}

// Every LF not already preceded by CR gets one; CR and LF never occur inside a CP932 pair. A
// piece starts after an LF, so an LF at its start has none. Uses buffer only when it must.
QByteArrayView withCrLf(QByteArrayView bytes, QByteArray& buffer)
{
    buffer.resize(0);
    qsizetype copied = 0;
    for (qsizetype at = bytes.indexOf('\n'); at >= 0; at = bytes.indexOf('\n', at + 1)) {
        if (at > 0 && bytes[at - 1] == '\r')
            continue;
        buffer.append(bytes.sliced(copied, at - copied));
        buffer.append('\r');
        copied = at; // the LF goes with the next stretch
    }
    if (buffer.isEmpty())
        return bytes;
    buffer.append(bytes.sliced(copied));
    return buffer;
}

// One refusal names one character; the rest of the text may hold more, which the audit lists.
QString othersNote(QStringView text)
{
    const qsizetype others = Cp932::refusalCount(text) - 1;
    if (others <= 0)
        return QStringLiteral("\nほかに保存できない文字はありません。");
    return QStringLiteral("\nほかにも保存できない文字が %1 個あります。"
                          "一覧は check_sjis>> で表示できます。")
        .arg(others);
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
            QStringLiteral(
                "%1 行目の読めなかったバイト %2 は、後ろの文字「%3」と続けて別の文字として"
                "読まれてしまうため保存できません。ファイルは書き込まれていません。")
                .arg(QString::number(line),
                     QStringLiteral("0x") + QString::number(uint(code & 0xFF), 16).toUpper(),
                     text.mid(index + 1, 1).toString());
        throw UnencodableError(message + othersNote(text), position);
    }
    const QString message =
        QStringLiteral("%1 行目の文字「%2」(U+%3) は CP932 で保存できない文字です。"
                       "ファイルは書き込まれていません。")
            .arg(QString::number(line), shown,
                 QStringLiteral("%1").arg(uint(code), 4, 16, QLatin1Char('0')).toUpper());
    throw UnencodableError(message + othersNote(text), position);
}

// The file is written as it is encoded, a piece at a time: the whole file's bytes at once
// would take as much fresh memory again as the text.
bool writeEncoded(QFileDevice& file, QStringView text)
{
    QByteArray buffer;
    bool ok = true;
    forEachPiece(text, [&](qsizetype, QStringView piece) {
        const QByteArray bytes = Cp932::encode(piece).bytes;
        const QByteArrayView out = withCrLf(bytes, buffer);
        ok = ok && file.write(out.data(), out.size()) == out.size();
    });
    return ok;
}

} // namespace

namespace {

// What tells one state of a file from the next: a writer changes its size or its time.
struct FileStamp
{
    qint64 size = -1;
    timespec modified{};
    bool operator==(const FileStamp& o) const
    {
        return size == o.size && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec;
    }
};

FileStamp stampOf(const QFile& file)
{
    struct stat st;
    if (fstat(file.handle(), &st) != 0)
        return {};
    return {qint64(st.st_size), st.st_mtim};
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
    const FileStamp before = stampOf(file);
    if (before.size > kMaxFileBytes)
        throw PlatformError(tooLarge(path));
    // In blocks, so a cancelled load stops soon even on a slow disk; straight into one buffer,
    // which a file still growing may extend up to the limit.
    constexpr qint64 kBlock = qint64(8) << 20;
    QByteArray bytes;
    bytes.resize(std::max<qint64>(before.size, 0));
    prefaultBuffer(bytes.data(), bytes.size());
    qsizetype got = 0;
    while (!(cancelled && cancelled->load())) {
        if (got == bytes.size()) {
            if (bytes.size() >= kMaxFileBytes) {
                // Cut off here, the text would look whole and a save would write it over the
                // rest of the file.
                char more = 0;
                const qint64 n = file.read(&more, 1);
                if (n > 0)
                    throw PlatformError(tooLarge(path));
                if (n < 0)
                    throw PlatformError(cannotOpen(path));
                break;
            }
            bytes.resize(std::min(bytes.size() + kBlock, kMaxFileBytes));
        }
        const qint64 n = file.read(bytes.data() + got, std::min(kBlock, bytes.size() - got));
        if (n < 0 || file.error() != QFileDevice::NoError)
            throw PlatformError(cannotOpen(path));
        if (n == 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    // Cut short or written over while it was read: what came in is no version of the file.
    if (!(cancelled && cancelled->load()) && !(stampOf(file) == before))
        throw PlatformError(cannotOpen(path));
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
    return loadDocumentBytes(edit, readDocumentBytes(path));
}

qsizetype loadDocumentBytes(RichEdit& edit, const QByteArray& bytes)
{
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

QByteArray writeDocumentFile(const QString& path, const QString& text)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QByteArray buffer;
    forEachPiece(text, [&](qsizetype from, QStringView piece) {
        const Cp932::Encoded e = Cp932::encode(piece);
        if (e.badIndex >= 0)
            throwUnencodable(text, from + e.badIndex, e.joinsNext);
        hash.addData(withCrLf(e.bytes, buffer));
    });
    const QByteArray sha1 = hash.result();
    CrashJournal::noteWriting(path, sha1);

    // A safety copy a killed save left holds the only whole text from before it, while the file
    // may be torn: this write would remove it.
    keepKilledSaveCopies(path);
    // Also when only the folder flush failed: the user must not take the file as saved.
    QString keptCopy;
    if (!writeFileAtomically(
            path, [&](QFileDevice& file) { return writeEncoded(file, text); }, &keptCopy)) {
        if (keptCopy.isEmpty())
            throw PlatformError(cannotWrite(path));
        throw PlatformError(cannotWrite(path) +
                            QStringLiteral("\n元の内容は %1 に残っています。").arg(keptCopy));
    }
    return sha1;
}

void writeEditorText(RichEdit& edit, const QString& path, DocumentWrite kind)
{
    const QByteArray hash = writeDocumentFile(path, edit.text());
    if (kind == DocumentWrite::Save)
        if (CrashJournal* journal = CrashJournal::of(edit))
            journal->startClean(path, hash);
}

void writeEditorDocument(RichEdit& edit, const QString& path, DocumentWrite kind)
{
    try {
        writeEditorText(edit, path, kind);
    } catch (const UnencodableError& e) {
        edit.setCaret(e.position());
        edit.setFocus();
        throw;
    }
}
