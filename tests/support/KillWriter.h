#pragma once

#include <QByteArrayList>
#include <QStringList>
#include <functional>

// Helpers of the tests that kill a writer at a random moment and look at what it left.

// How many kills a test makes: KORVAN_KILL_RUNS when set (for a longer run), else byDefault.
int killRuns(int byDefault);

// Calls write(0), write(1), ... in a forked child and kills the child with SIGKILL at a random
// moment within withinUs microseconds. False when the child did not run until the kill.
bool killWriterAtRandom(const std::function<void(int)>& write, qint64 withinUs);

// A file replaced by rename is linked under a name of its own first (path.XXXXXX): a kill
// between link and rename leaves that name behind. Removes every such copy beside path.
struct LeftCopies
{
    int whole = 0;    // copies that held one of the versions
    QStringList torn; // names of the others
};
LeftCopies removeLeftCopies(const QString& path, const QByteArrayList& versions);
