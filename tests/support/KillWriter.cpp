#include "KillWriter.h"

#include "TestFiles.h"
#include "platform/AtomicWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

int killRuns(int byDefault)
{
    const int n = qEnvironmentVariableIntValue("KORVAN_KILL_RUNS");
    return n > 0 ? n : byDefault;
}

Kill killWriterAtRandom(const std::function<void(int)>& write, int startedBefore, qint64 withinUs)
{
    Kill k;
    int report[2];
    if (pipe(report) != 0)
        return k;
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        return k;
    }
    if (child == 0) {
        // A test stopped by its watchdog must not leave a writer running into its folder.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(3);
        close(report[0]);
        // An exception must not end the child by a signal of its own: that would pass as the kill.
        try {
            for (int i = 0;; ++i) {
                if (::write(report[1], "s", 1) != 1)
                    break;
                write(i);
                if (::write(report[1], "e", 1) != 1)
                    break;
            }
        } catch (...) {
        }
        _exit(3);
    }
    close(report[1]);
    // Reads reports until write(startedBefore) has begun; a child that stalls is killed after
    // a while and shows as one that did not get there.
    const auto take = [&](char c) {
        if (c == 's')
            ++k.started;
        else if (c == 'e')
            ++k.completed;
    };
    pollfd pending{report[0], POLLIN, 0};
    while (k.started <= startedBefore && poll(&pending, 1, 20000) > 0) {
        char c = 0;
        if (read(report[0], &c, 1) != 1)
            break;
        take(c);
    }
    if (k.started > startedBefore)
        usleep(useconds_t(QRandomGenerator::global()->bounded(withinUs)));
    kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The rest of what the child said before it died.
    char buffer[256];
    for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;)
        for (ssize_t i = 0; i < n; ++i)
            take(buffer[i]);
    close(report[0]);
    k.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL && k.started > startedBefore;
    return k;
}

Leftovers leftoversBeside(const QString& path, const QByteArrayList& versions,
                          const QStringList& expected)
{
    const QFileInfo file(path);
    Leftovers left;
    for (const QString& name : folderEntries(file.absolutePath())) {
        const QString full = file.absoluteDir().filePath(name);
        if (expected.contains(name)) {
            continue;
        } else if (full.startsWith(temporaryNameFor(file.absoluteFilePath()))) {
            ++left.temporaries;
        } else if (full == safetyCopyNameFor(file.absoluteFilePath())) {
            if (versions.contains(readFileBytes(full)))
                ++left.wholeCopies;
            else
                left.tornCopies += name;
        } else if (full.startsWith(file.absoluteFilePath() + u".korvan-old."_qs)) {
            if (versions.contains(readFileBytes(full)))
                ++left.keptCopies;
            else
                left.tornCopies += name;
        } else {
            left.strangers += name;
        }
    }
    return left;
}
