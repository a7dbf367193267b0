#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

// A private CUPS scheduler for one test program: its own configuration, spool, logs and socket
// in a temporary folder, with queues whose "printer" is a file. It never reads or changes the
// machine's own printing set-up, and stopping it leaves nothing behind.
//
// The program's own print system calls reach it through CUPS_SERVER, which start() sets for
// this process; libcups reads it once, so start the server before anything asks for printers.
class CupsServer
{
public:
    CupsServer();
    ~CupsServer();

    // Empty when the scheduler can run here; otherwise why not (the packages that are missing).
    static QString missing();

    // Starts the scheduler and waits until it answers. False, with error() set, when it fails.
    bool start();
    QString error() const { return m_error; }
    QString socketPath() const;

    // The paper a queue offers.
    enum class Paper { A4A5, A4A5B4 };

    // Adds an enabled queue that writes each job's final PDF to output (after the print
    // system's own page handling: ranges, copies, collation).
    bool addFileQueue(const QString& name, const QString& output, Paper paper = Paper::A4A5);
    void setDefault(const QString& name);
    // Makes a queue refuse new jobs, or take them again.
    void acceptJobs(const QString& name, bool accept);

    // Job ids of every job the scheduler knows, finished or not. A scheduler that does not
    // answer fails the running test: its empty list would read as "no job".
    QStringList allJobs();
    // Job ids of jobs not yet finished; fails the running test as allJobs() does.
    QStringList activeJobs();
    // Waits until no job is left to process; false on timeout or when the scheduler fails.
    bool waitUntilIdle(int timeoutMs = 30000);
    // The scheduler's error log, for a failing test to show.
    QString log() const;

private:
    QString path(const QString& name) const { return m_dir.path() + u'/' + name; }
    // The client's output; nothing, with error() set, when it fails or does not finish.
    std::optional<QString> client(const QString& program, const QStringList& arguments);
    std::optional<QStringList> jobIds(const QString& which);
    bool writeConfiguration();

    QTemporaryDir m_dir;
    QProcess m_scheduler;
    QString m_error;
};
