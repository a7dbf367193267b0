#include "document/CrashJournal.h"

#include "core/Messages.h"
#include "document/DocumentFile.h"
#include "document/JournalFiles.h"
#include "document/JournalRecovery.h"
#include "document/JournalWriter.h"
#include "platform/PlatformError.h"
#include "platform/RichEdit.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <sys/stat.h>

namespace {

// Every journal of this process, for the writes of document files they depend on.
QList<CrashJournal*> s_journals;

qint64 now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

struct CrashJournal::Restoring
{
    LeftJournal left;
    // Filled by the loader's worker; read once the load is in, when the worker has ended.
    struct Rebuilt
    {
        JournalContents contents; // whole
        JournalBase base;
        bool applied = false; // the changes are in the text the worker made
    };
    std::shared_ptr<Rebuilt> rebuilt = std::make_shared<Rebuilt>();
};

CrashJournal::CrashJournal(RichEdit& edit, const QString& folder, std::function<QString()> fileName,
                           QObject* parent)
    : QObject(parent), m_edit(edit), m_folder(folder), m_fileName(std::move(fileName))
{
    m_textBase = m_edit.text();
    s_journals.append(this);
    m_edit.setReportsEdits(true);
    connect(&m_edit, &RichEdit::edited, this, &CrashJournal::edited);
    connect(&m_edit, &RichEdit::cursorPositionChanged, this, &CrashJournal::caretMoved);
}

CrashJournal::~CrashJournal()
{
    // The editor is not touched: it may be going already, with the journal as its child.
    s_journals.removeOne(this);
    m_writer.reset(); // writes what is still waiting
}

CrashJournal::Pause::Pause(CrashJournal& journal) : m_journal(journal)
{
    m_journal.m_edit.setReportsEdits(false);
}

CrashJournal::Pause::~Pause()
{
    m_journal.m_edit.setReportsEdits(true);
}

QString CrashJournal::journalPath() const
{
    return m_writer ? m_writer->path() : QString();
}

void CrashJournal::waitUntilWritten()
{
    if (m_writer)
        m_writer->waitUntilWritten();
}

void CrashJournal::close()
{
    if (m_writer) {
        m_writer->remove();
        m_writer.reset();
    }
    if (m_lock) {
        m_lock->removeFiles();
        m_lock.reset();
        QDir().rmdir(m_folder); // only when no other run's journal is in it
    }
}

CrashJournal* CrashJournal::of(RichEdit& edit)
{
    for (CrashJournal* journal : std::as_const(s_journals))
        if (&journal->m_edit == &edit)
            return journal;
    return nullptr;
}

void CrashJournal::noteWriting(const QString& path, const QByteArray& hash)
{
    QString canonical;
    for (CrashJournal* journal : std::as_const(s_journals)) {
        if (!journal->m_writer || !journal->m_fileBase)
            continue;
        if (canonical.isEmpty())
            canonical = QFileInfo(path).canonicalFilePath();
        if (canonical.isEmpty() || canonical != journal->m_canonicalBase)
            continue;
        JournalWriter::Item item(JournalWriter::Item::Kind::Mark);
        item.mark = {path, hash};
        journal->m_writer->post(std::move(item));
        journal->m_writer->waitUntilWritten();
    }
}

void CrashJournal::startLoaded(const QString& path, const QByteArray& bytes, qint64 encoding)
{
    startClean(path);
    if (!m_fileBase)
        return; // gone already: the text is the base
    m_fileBase->size = bytes.size();
    m_fileBase->encoding = encoding;
    m_baseBytes = bytes;
}

void CrashJournal::startClean(const std::optional<QString>& path, const QByteArray& hash)
{
    close();
    m_fileBase.reset();
    m_baseBytes.clear();
    m_textBase.clear();
    m_baseIsStale = false;
    struct stat st;
    if (path && ::stat(QFile::encodeName(*path).constData(), &st) == 0) {
        JournalFileRef ref;
        ref.path = *path;
        ref.size = st.st_size;
        ref.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        ref.hash = hash;
        m_fileBase = ref;
        m_canonicalBase = QFileInfo(*path).canonicalFilePath();
    } else {
        m_textBase = m_edit.text();
    }
}

void CrashJournal::discard()
{
    // A restore cut short by the quit never held the journal: it stays for the next start.
    m_restoring.reset();
    close();
    m_discarded = true;
}

void CrashJournal::leave(JournalLeft why)
{
    m_restoring.reset(); // as discard: a restore cut short keeps its journal as it was
    if (m_writer) {
        m_writer->waitUntilWritten();
        // A base the writer found changed asks for the text through the event loop: now.
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        JournalWriter::Item item(JournalWriter::Item::Kind::Left);
        item.left = why;
        m_writer->post(std::move(item));
        m_writer->waitUntilWritten();
        m_writer.reset(); // the file stays
    }
    m_lock.reset(); // and so do the lock's
    m_fileBase.reset();
    m_textBase.clear();
    m_baseIsStale = true;
}

qint64 CrashJournal::restore(LeftJournal left)
{
    close();
    m_restoring.reset();
    // Not journalled again: the journal it comes from goes on.
    m_edit.setReportsEdits(false);
    JournalBase base;
    JournalContents contents;
    try {
        contents = wholeContents(left);
        base = readJournalBase(contents, left.lock->basePath());
        if (base.fileBytes)
            loadJournalBase(m_edit, base);
        else
            m_edit.setText(contents.textBase);
        base.fileBytes.reset();
        applyJournal(m_edit, contents, base);
    } catch (const PlatformError& e) {
        failRestore(left, e);
    }
    carryOn(std::move(left.lock), std::move(contents));
    return base.encoding;
}

bool CrashJournal::restoresInSteps(const LeftJournal& left, qint64 threshold)
{
    return journalRestoresInSteps(left.contents, threshold);
}

std::function<MadeDocument()> CrashJournal::beginRestore(LeftJournal left)
{
    close();
    m_edit.setReportsEdits(false);
    m_restoring.reset(new Restoring{std::move(left)});
    // The worker reads copies of the contents and bytes: their data is shared, and nothing
    // changes them until the load is in.
    const LeftJournal& l = m_restoring->left;
    return [contents = l.contents, summary = l.summary, bytes = l.bytes,
            copyPath = l.lock->basePath(), rebuilt = m_restoring->rebuilt] {
        RebuiltJournal r = [&] {
            try {
                rebuilt->contents = wholeContents(LeftJournal{nullptr, contents, summary, bytes});
                return rebuildJournal(rebuilt->contents, copyPath);
            } catch (const PlatformError& e) {
                throw PlatformError(e.message() + u'\n' + Messages::JournalKept);
            }
        }();
        MadeDocument made;
        rebuilt->applied = r.text.has_value();
        if (r.text)
            made.text = std::move(r.text);
        else
            made.bytes = std::move(*r.base.fileBytes); // RTF, its changes applied at the end
        r.base.fileBytes.reset();
        rebuilt->base = std::move(r.base);
        return made;
    };
}

qint64 CrashJournal::finishRestore()
{
    if (!m_restoring)
        return 0;
    const std::unique_ptr<Restoring> r = std::move(m_restoring);
    try {
        if (r->rebuilt->applied) {
            m_edit.setCaret(r->rebuilt->contents.caret);
            m_edit.setModified(true);
        } else {
            applyJournal(m_edit, r->rebuilt->contents, r->rebuilt->base);
        }
    } catch (const PlatformError& e) {
        failRestore(r->left, e);
    }
    carryOn(std::move(r->left.lock), std::move(r->rebuilt->contents));
    return r->rebuilt->base.encoding;
}

void CrashJournal::carryOn(std::unique_ptr<JournalLock> lock, JournalContents contents)
{
    m_edit.setReportsEdits(true);
    m_discarded = false;
    m_fileBase = contents.fileBase;
    m_canonicalBase = m_fileBase ? QFileInfo(m_fileBase->path).canonicalFilePath() : QString();
    contents.left = JournalLeft::Unsaid; // taken up again
    adopt(std::move(lock), std::move(contents));
}

void CrashJournal::dropRestore()
{
    m_restoring.reset(); // the lock goes, the files stay
    m_edit.setReportsEdits(true);
    startClean();
}

void CrashJournal::failRestore(LeftJournal& left, const PlatformError& error)
{
    m_edit.clearText();
    m_edit.setReportsEdits(true);
    left.lock.reset(); // its files stay
    startClean();
    throw PlatformError(error.message() + u'\n' + Messages::JournalKept);
}

void CrashJournal::adopt(std::unique_ptr<JournalLock> lock, JournalContents contents)
{
    close();
    m_lock = std::move(lock);
    m_writtenName = contents.fileName;
    QPointer<CrashJournal> self(this);
    m_writer = std::make_unique<JournalWriter>(
        m_lock->journalPath(), m_lock->basePath(),
        [self](bool failing) {
            QMetaObject::invokeMethod(self, [self, failing] {
                if (self)
                    self->writerFailing(failing);
            });
        },
        [self] {
            QMetaObject::invokeMethod(self, [self] {
                if (self)
                    self->postText();
            });
        });
    m_writer->adopt(std::move(contents));
}

bool CrashJournal::activate()
{
    std::unique_ptr<JournalLock> lock = JournalLock::take(m_folder, newJournalId());
    if (!lock) {
        // The changes from here on are not journalled: a later journal starts from the text.
        m_fileBase.reset();
        m_textBase.clear();
        m_baseIsStale = true;
        writerFailing(true);
        return false;
    }
    adopt(std::move(lock), JournalContents());
    JournalWriter::Item name(JournalWriter::Item::Kind::Name);
    name.text = m_writtenName = m_fileName();
    m_writer->post(std::move(name));
    if (m_fileBase) {
        JournalWriter::Item base(JournalWriter::Item::Kind::FileBase);
        base.ref = *m_fileBase;
        // Without the bytes, the writer reads the file; changed since it was written, it
        // fails its hash, and the text itself is taken.
        if (!m_baseBytes.isNull())
            base.bytes = std::exchange(m_baseBytes, QByteArray());
        base.timeMs = now();
        m_writer->post(std::move(base));
    } else {
        JournalWriter::Item base(JournalWriter::Item::Kind::TextBase);
        base.text = m_baseIsStale ? m_edit.text() : m_textBase;
        base.timeMs = now();
        m_writer->post(std::move(base));
    }
    m_baseIsStale = false;
    return true;
}

void CrashJournal::edited(qsizetype position, qsizetype removed, const QString& inserted)
{
    if (m_discarded)
        return;
    if (!m_writer) {
        // A base taken from the text now holds this change already.
        const bool fromText = m_baseIsStale;
        if (!activate() || fromText) {
            caretMoved();
            return;
        }
    }
    if (const QString name = m_fileName(); name != m_writtenName) {
        JournalWriter::Item item(JournalWriter::Item::Kind::Name);
        item.text = m_writtenName = name;
        m_writer->post(std::move(item), false);
    }
    JournalWriter::Item item(JournalWriter::Item::Kind::Edit);
    item.edit = {position, removed, inserted};
    item.timeMs = now();
    m_writer->post(std::move(item));
}

void CrashJournal::caretMoved()
{
    // A file loading moves the caret in text the journal does not hold.
    if (!m_writer || m_edit.isLoading())
        return;
    JournalWriter::Item item(JournalWriter::Item::Kind::Caret);
    item.caret = m_edit.caretPosition();
    m_writer->post(std::move(item), false);
}

// The file the journal refers to changed before it could be read: the text itself instead.
void CrashJournal::postText()
{
    if (!m_writer)
        return;
    JournalWriter::Item item(JournalWriter::Item::Kind::TextBase);
    item.text = m_edit.text();
    item.timeMs = now();
    m_writer->post(std::move(item));
    caretMoved();
}

void CrashJournal::writerFailing(bool failing)
{
    if (!failing) {
        m_reported = false;
        return;
    }
    if (m_reported)
        return;
    m_reported = true;
    // Never from inside a change of the editor: the one told may open a box.
    const QString message = Messages::cannotWrite(m_writer ? m_writer->path() : m_folder);
    QMetaObject::invokeMethod(
        this, [this, message] { Q_EMIT failed(message); }, Qt::QueuedConnection);
}
