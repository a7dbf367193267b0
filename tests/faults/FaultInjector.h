#pragma once

#include <QString>
#include <functional>

// One way for the file system to fail, as FaultShim.c injects it.
struct Fault
{
    QString calls; // "write", "fsync", "rename", "create", "read" or "open"
    QString error = QStringLiteral("EIO");
    QString at = QStringLiteral("1+"); // "N": the Nth matching call only; "N+": from the Nth on
    bool shortWrite = false;           // the first failing write stores half its bytes first
    bool noTmpfile = false;            // a file system without unnamed temporary files
    QString change; // "size:N" or "rewrite": the chosen read changes the file instead of failing
    bool watch = false; // the calls go through untouched and are only counted
};

// Starts this test executable again with the shim preloaded, unless it already is. Call it
// first thing in main.
void runUnderFaultShim(char** argv);

// Runs action with calls on paths containing pathPart failing as fault says (a "$" at the end
// of pathPart: only the path itself, not what lies in it). Returns how many calls failed (or
// were watched); onMainThread, when given, is set to how many of them the main thread made.
long injectFault(const Fault& fault, const QString& pathPart, const std::function<void()>& action,
                 long* onMainThread = nullptr);
