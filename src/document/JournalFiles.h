#pragma once

#include <QString>
#include <QStringList>
#include <memory>

// The files of the crash journals in recovery/: "ID.journal", and "ID.lock", which the run that
// writes the journal holds locked (flock) as long as it runs. The system lets go of the lock
// when the run ends, however it ends, so a journal whose lock can be taken was left behind.
class JournalLock
{
public:
    // Takes the lock of journal id in folder (creating the folder and the lock file), or
    // returns nullptr when another run holds it or it cannot be made.
    static std::unique_ptr<JournalLock> take(const QString& folder, const QString& id);
    ~JournalLock(); // lets go; the files stay

    const QString& id() const { return m_id; }
    QString journalPath() const { return m_folder + m_id + QStringLiteral(".journal"); }
    // Removes the journal and the lock file; the lock is held until destruction.
    void removeFiles();

private:
    JournalLock(const QString& folder, const QString& id, int fd);
    QString m_folder;
    QString m_id;
    int m_fd;
};

// A new journal id, unique among runs: process id, time and a random part.
QString newJournalId();

// The ids of the journals in folder, any run's, and of the locks.
QStringList journalIds(const QString& folder);
QStringList lockIds(const QString& folder);
