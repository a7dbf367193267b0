#include "document/JournalRecovery.h"

#include "document/DocumentFile.h"
#include "document/EncodingDetection.h"
#include "document/JournalFiles.h"
#include "document/WriteLeftovers.h"
#include "platform/PlatformError.h"
#include "platform/RichEdit.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {
constexpr qsizetype kEditsOneByOne = 32;
// The journal's format keeps the encoding as this number.
static_assert(int(ForeignEncoding::Iso2022Jp) == 5);
} // namespace

std::vector<LeftJournal> takeLeftJournals(const QString& folder, journal::Reading reading)
{
    // Anyone else's folder or files are never offered, nor touched.
    if (!isOwnJournalFolder(folder))
        return {};
    // A run killed before its journal's first write leaves its lock alone.
    for (const QString& id : lockIds(folder))
        if (!QFileInfo::exists(folder + id + QStringLiteral(".journal")))
            if (std::unique_ptr<JournalLock> lock = JournalLock::take(folder, id))
                lock->removeFiles();
    std::vector<LeftJournal> left;
    for (const QString& id : journalIds(folder)) {
        std::unique_ptr<JournalLock> lock = JournalLock::take(folder, id);
        if (!lock)
            continue; // a running instance's
        // A compaction the run did not finish: the journal itself is whole.
        QFile::remove(lock->journalPath() + QStringLiteral(".tmp"));
        const std::optional<QByteArray> bytes = readOwnFile(lock->journalPath());
        if (!bytes)
            continue;
        const std::optional<JournalContents> contents = journal::read(*bytes, reading);
        if (!contents || !contents->hasBase) {
            // Killed before its first record was whole: the document was then as its file.
            lock->removeFiles();
            continue;
        }
        const bool summary = reading == journal::Reading::Summary;
        left.push_back({std::move(lock), *contents, summary, summary ? *bytes : QByteArray()});
    }
    std::sort(left.begin(), left.end(), [](const LeftJournal& a, const LeftJournal& b) {
        return a.contents.lastChangeMs > b.contents.lastChangeMs;
    });
    return left;
}

JournalContents wholeContents(const LeftJournal& left)
{
    if (!left.summary)
        return left.contents;
    std::optional<JournalContents> contents = journal::read(left.bytes);
    if (!contents || !contents->hasBase)
        throw PlatformError(QStringLiteral("保存されていない変更を復元できません"));
    return std::move(*contents);
}

QString restoreQuestion(const JournalContents& contents)
{
    // A save killed halfway may have torn the file: where its old text is, is said here.
    const QString notice = QFileInfo(contents.fileName).isAbsolute()
                               ? writeLeftoversNotice(contents.fileName)
                               : QString();
    const QString when = QDateTime::fromMSecsSinceEpoch(contents.lastChangeMs)
                             .toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    QString why;
    if (contents.left == JournalLeft::AtQuit)
        why = QStringLiteral("終了したときに保存されていなかった変更です。\n");
    else if (contents.left == JournalLeft::ByOpen)
        why = QStringLiteral("別のファイルを読み込んだときに、保存されないまま置き換えられた変更です。\n");
    return QStringLiteral("保存されていない変更が残っています。\n%1 (最後の変更 %2)\n%3復元しますか?\n\n"
                          "いいえ: 変更を破棄します。破棄した変更は元に戻せません。\n"
                          "キャンセル: 変更を残しておき、次の起動時にもう一度確認します。")
               .arg(contents.fileName, when, why) +
           (notice.isEmpty() ? QString() : QStringLiteral("\n\n") + notice);
}

namespace {

// The bytes when they hash to hash; nullopt otherwise.
std::optional<QByteArray> hashing(std::optional<QByteArray> bytes, const QByteArray& hash)
{
    if (bytes && QCryptographicHash::hash(*bytes, QCryptographicHash::Sha1) == hash)
        return bytes;
    return std::nullopt;
}

std::optional<QByteArray> fileBytes(const QString& path)
{
    try {
        return readDocumentBytes(path);
    } catch (const PlatformError&) {
        return std::nullopt;
    }
}

} // namespace

JournalBase readJournalBase(const JournalContents& contents, const QString& copyPath)
{
    JournalBase base;
    if (!contents.fileBase)
        return base;
    base.encoding = contents.fileBase->encoding;
    // The copy holds the bytes that were loaded, whatever became of the file since.
    base.fileBytes = hashing(readOwnFile(copyPath), contents.fileBase->hash);
    if (!base.fileBytes)
        base.fileBytes = hashing(fileBytes(contents.fileBase->path), contents.fileBase->hash);
    // A write of the document replaced the file the journal started from: the changes since
    // that write go on the file it wrote.
    if (!base.fileBytes && contents.mark) {
        base.fileBytes = hashing(fileBytes(contents.mark->path), contents.mark->hash);
        base.firstEdit = contents.editsBeforeMark;
        base.encoding = 0; // written as CP932
    }
    if (base.fileBytes)
        base.formatted = base.encoding == 0 && base.fileBytes->startsWith("{\\rtf");
    if (!base.fileBytes)
        throw PlatformError(
            QStringLiteral("%1 が変更されているため、保存されていない変更を復元できません")
                .arg(contents.fileBase->path));
    return base;
}

void loadJournalBase(RichEdit& edit, const JournalBase& base)
{
    if (base.encoding == 0) {
        loadDocumentBytes(edit, *base.fileBytes);
        return;
    }
    const std::optional<QString> text =
        decodeForeign(ForeignEncoding(base.encoding), *base.fileBytes);
    if (!text)
        throw PlatformError(QStringLiteral("保存されていない変更を復元できません"));
    edit.setText(*text);
}

void applyJournal(RichEdit& edit, const JournalContents& contents, const JournalBase& base)
{
    // Each edit in the editor costs a layout: many of them (a replace-all journals every
    // match) are applied to the text in one pass, which then goes in whole.
    if (!base.formatted && contents.edits.size() - base.firstEdit > kEditsOneByOne) {
        QString text = edit.text();
        if (!applyJournalEdits(text, contents.edits, base.firstEdit))
            throw PlatformError(QStringLiteral("保存されていない変更を復元できません"));
        edit.setText(text);
        edit.setCaret(contents.caret);
        edit.setModified(true);
        return;
    }
    for (qsizetype i = base.firstEdit; i < contents.edits.size(); ++i) {
        const JournalEdit& e = contents.edits[i];
        if (e.position < 0 || e.removed < 0 || e.position + e.removed > edit.length())
            throw PlatformError(QStringLiteral("保存されていない変更を復元できません"));
        edit.setSelection(e.position, e.removed);
        edit.replaceSelection(e.inserted);
    }
    edit.setCaret(contents.caret);
    edit.setModified(true);
}

bool journalRestoresInSteps(const JournalContents& contents, qint64 threshold)
{
    const qint64 baseBytes =
        contents.fileBase ? contents.fileBase->size : qint64(contents.baseChars) * 2;
    return baseBytes >= threshold || contents.editRecords > kEditsOneByOne;
}

QString editorForm(QString text)
{
    // U+FDD0 and U+FDD1 are the marks QTextDocument keeps for the start and end of a frame.
    const auto isBreak = [](QChar c) {
        return c == u'\r' || c == u'\n' || c == QChar::ParagraphSeparator || c == QChar(0xFDD0) ||
               c == QChar(0xFDD1);
    };
    const qsizetype n = text.size();
    const QChar* s = text.constData();
    // How many breaks are one character now: each widens to two.
    qsizetype single = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (s[i] == u'\r' && i + 1 < n && s[i + 1] == u'\n')
            ++i;
        else if (isBreak(s[i]))
            ++single;
    }
    if (single == 0)
        return text; // "\r\n" breaks only, as a journal's own text is
    QString out;
    out.reserve(n + single);
    for (qsizetype i = 0; i < n; ++i) {
        if (!isBreak(s[i])) {
            out += s[i];
            continue;
        }
        if (s[i] == u'\r' && i + 1 < n && s[i + 1] == u'\n')
            ++i;
        out += u'\r';
        out += u'\n';
    }
    return out;
}

RebuiltJournal rebuildJournal(const JournalContents& contents, const QString& copyPath)
{
    RebuiltJournal r;
    r.base = readJournalBase(contents, copyPath);
    if (r.base.formatted)
        return r;
    QString text;
    if (!r.base.fileBytes) {
        text = contents.textBase;
    } else if (r.base.encoding == 0) {
        text = decodeDocumentText(*r.base.fileBytes).text;
    } else {
        std::optional<QString> decoded =
            decodeForeign(ForeignEncoding(r.base.encoding), *r.base.fileBytes);
        if (!decoded)
            throw PlatformError(QStringLiteral("保存されていない変更を復元できません"));
        text = std::move(*decoded);
    }
    r.base.fileBytes.reset();
    text = editorForm(std::move(text));
    if (!applyJournalEdits(text, contents.edits, r.base.firstEdit))
        throw PlatformError(QStringLiteral("保存されていない変更を復元できません"));
    r.text = std::move(text);
    return r;
}

void restoreJournal(RichEdit& edit, const JournalContents& contents, const QString& copyPath)
{
    const JournalBase base = readJournalBase(contents, copyPath);
    if (base.fileBytes)
        loadJournalBase(edit, base);
    else
        edit.setText(contents.textBase);
    applyJournal(edit, contents, base);
}
