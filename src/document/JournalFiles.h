#pragma once

#include <QString>
#include <QStringList>
#include <QByteArray>
#include <memory>
#include <optional>

// The files of the crash journals in recovery/: "ID.journal", and "ID.lock", which the run that
// writes the journal holds locked (flock) as long as it runs. The system lets go of the lock
// when the run ends, however it ends, so a journal whose lock can be taken was left behind.
class JournalLock
{
public:
    // Takes the lock of journal id in folder (creating the folder and the lock file), or
    // returns nullptr when another run holds it, it cannot be made, or it or the folder is not
    // the user's own.
    static std::unique_ptr<JournalLock> take(const QString& folder, const QString& id);
    ~JournalLock(); // lets go; the files stay

    const QString& id() const { return m_id; }
    QString journalPath() const { return m_folder + m_id + QStringLiteral(".journal"); }
    // The copy of the bytes the journal's changes start from, when it starts from a file.
    QString basePath() const { return m_folder + m_id + QStringLiteral(".base"); }
    // Removes the journal, its base copy and the lock file; the lock is held until destruction.
    void removeFiles();

private:
    JournalLock(const QString& folder, const QString& id, int fd);
    QString m_folder;
    QString m_id;
    int m_fd;
};

// Makes folder (and its missing parents) for journals: only its owner may enter it. False when
// it is not a folder of the user running this program, or is reached through a symlink.
bool makeJournalFolder(const QString& folder);
// True when folder is such a folder already.
bool isOwnJournalFolder(const QString& folder);
// The bytes of the file at path when it is a regular file of the user running this program,
// opened without following a symlink; nullopt otherwise.
std::optional<QByteArray> readOwnFile(const QString& path);

// A new journal id, unique among runs: process id, time and a random part.
QString newJournalId();

// The ids of the journals in folder, any run's, and of the locks.
QStringList journalIds(const QString& folder);
QStringList lockIds(const QString& folder);
