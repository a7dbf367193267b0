#include "KillWriter.h"

#include "TestFiles.h"
#include "platform/AtomicWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

int killRuns(int byDefault)
{
    const int n = qEnvironmentVariableIntValue("KORVAN_KILL_RUNS");
    return n > 0 ? n : byDefault;
}

bool killWriterAtRandom(const std::function<void(int)>& write, qint64 withinUs)
{
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        // An exception must not end the child by a signal of its own: that would pass as the kill.
        try {
            for (int i = 0;; ++i)
                write(i);
        } catch (...) {
        }
        _exit(3);
    }
    usleep(useconds_t(QRandomGenerator::global()->bounded(withinUs)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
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
        } else if (full == temporaryNameFor(file.absoluteFilePath())) {
            ++left.temporaries;
        } else if (full == safetyCopyNameFor(file.absoluteFilePath())) {
            if (versions.contains(readFileBytes(full)))
                ++left.wholeCopies;
            else
                left.tornCopies += name;
        } else {
            left.strangers += name;
        }
    }
    return left;
}
