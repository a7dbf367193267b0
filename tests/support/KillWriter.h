#pragma once

#include <QByteArrayList>
#include <QStringList>
#include <functional>

// Helpers of the tests that kill a writer at a random moment and look at what it left.

// How many kills a test makes: KORVAN_KILL_RUNS when set (for a longer run), else byDefault.
int killRuns(int byDefault);

// Where a kill landed, as the child reported it.
struct Kill
{
    bool killed = false; // the child ran until SIGKILL ended it
    int started = 0;     // writes begun
    int completed = 0;   // writes that returned
    bool duringWrite() const { return started > completed; }
};

// Calls write(0), write(1), ... in a forked child that reports the start and the end of each
// call; once write(startedBefore) has begun, kills the child with SIGKILL at a random moment
// within withinUs microseconds.
Kill killWriterAtRandom(const std::function<void(int)>& write, int startedBefore, qint64 withinUs);

// A file replaced by rename is linked under a name of its own first (path.XXXXXX): a kill
// between link and rename leaves that name behind. Removes every such copy beside path.
struct LeftCopies
{
    int whole = 0;    // copies that held one of the versions
    QStringList torn; // names of the others
};
LeftCopies removeLeftCopies(const QString& path, const QByteArrayList& versions);
