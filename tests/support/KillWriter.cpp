#include "KillWriter.h"

#include "TestFiles.h"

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

LeftCopies removeLeftCopies(const QString& path, const QByteArrayList& versions)
{
    const QFileInfo file(path);
    const QDir dir = file.absoluteDir();
    LeftCopies left;
    for (const QString& name :
         dir.entryList({file.fileName() + QStringLiteral(".??????")}, QDir::Files | QDir::Hidden)) {
        if (versions.contains(readFileBytes(dir.filePath(name))))
            ++left.whole;
        else
            left.torn += name;
        QFile::remove(dir.filePath(name));
    }
    return left;
}
