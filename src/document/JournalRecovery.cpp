#include "document/JournalRecovery.h"

#include "document/DocumentFile.h"
#include "document/JournalFiles.h"
#include "platform/PlatformError.h"
#include "platform/RichEdit.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

std::vector<LeftJournal> takeLeftJournals(const QString& folder)
{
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
        QFile file(lock->journalPath());
        const std::optional<JournalContents> contents =
            file.open(QIODevice::ReadOnly) ? journal::read(file.readAll()) : std::nullopt;
        file.close();
        if (!contents || !contents->hasBase) {
            // Killed before its first record was whole: the document was then as its file.
            lock->removeFiles();
            continue;
        }
        left.push_back({std::move(lock), *contents});
    }
    std::sort(left.begin(), left.end(), [](const LeftJournal& a, const LeftJournal& b) {
        return a.contents.lastChangeMs > b.contents.lastChangeMs;
    });
    return left;
}

QString restoreQuestion(const JournalContents& contents)
{
    const QString when = QDateTime::fromMSecsSinceEpoch(contents.lastChangeMs)
                             .toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    return QStringLiteral("保存されていない変更が残っています。\n%1 (最後の変更 %2)\n復元しますか?")
        .arg(contents.fileName, when);
}

namespace {

// The file's bytes when they still hash to hash; nullopt otherwise.
std::optional<QByteArray> bytesHashing(const QString& path, const QByteArray& hash)
{
    try {
        QByteArray bytes = readDocumentBytes(path);
        if (QCryptographicHash::hash(bytes, QCryptographicHash::Sha1) == hash)
            return bytes;
    } catch (const PlatformError&) {
    }
    return std::nullopt;
}

} // namespace

JournalBase readJournalBase(const JournalContents& contents)
{
    JournalBase base;
    if (!contents.fileBase)
        return base;
    base.fileBytes = bytesHashing(contents.fileBase->path, contents.fileBase->hash);
    // A write of the document replaced the file the journal started from: the changes since
    // that write go on the file it wrote.
    if (!base.fileBytes && contents.mark) {
        base.fileBytes = bytesHashing(contents.mark->path, contents.mark->hash);
        base.firstEdit = contents.editsBeforeMark;
    }
    if (!base.fileBytes)
        throw PlatformError(
            QStringLiteral("%1 が変更されているため、保存されていない変更を復元できません")
                .arg(contents.fileBase->path));
    return base;
}

void applyJournal(RichEdit& edit, const JournalContents& contents, const JournalBase& base)
{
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

void restoreJournal(RichEdit& edit, const JournalContents& contents)
{
    const JournalBase base = readJournalBase(contents);
    if (base.fileBytes)
        loadDocumentBytes(edit, *base.fileBytes);
    else
        edit.setText(contents.textBase);
    applyJournal(edit, contents, base);
}
