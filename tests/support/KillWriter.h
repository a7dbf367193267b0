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

// What a killed write left beside path under the writer's own names: a temporary (any content;
// the old file is still in place) and a safety copy, which must hold a whole version because the
// file itself may be half rewritten. Both go at the next write of path.
struct Leftovers
{
    int temporaries = 0;
    int wholeCopies = 0;
    QStringList tornCopies; // safety copies and kept ones that hold no whole version
    // A killed write's safety copy that a later write kept under a name of its own, whole.
    int keptCopies = 0;
    // Every name beside path that is neither path nor one of these.
    QStringList strangers;
};
Leftovers leftoversBeside(const QString& path, const QByteArrayList& versions,
                          const QStringList& expected);
