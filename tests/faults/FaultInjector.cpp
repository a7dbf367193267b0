/*
 * Restarts a test executable with a preloaded library and steers that library through environment
 * variables while one action runs. runUnderFaultShim has to come first, because injectFault looks
 * up the library's functions in the running process and aborts without them. injectFault sets the
 * variables, resets the library, runs the action and reads the counts, and a Disarm object undoes
 * the setting on leaving.
 */
#include "FaultInjector.h"

#include <QByteArray>
#include <QtGlobal>

#include <dlfcn.h>
#include <unistd.h>

namespace {

using ResetFunction = void (*)();
using HitsFunction = long (*)();

// Searches the libraries already loaded, so null means that the shim is absent.
template <typename T> T shimFunction(const char* name)
{
    return reinterpret_cast<T>(dlsym(RTLD_DEFAULT, name));
}

const char* const Variables[] = {
    "KORVAN_FAULT_PATH",  "KORVAN_FAULT_CALLS",      "KORVAN_FAULT_ERRNO",  "KORVAN_FAULT_AT",
    "KORVAN_FAULT_SHORT", "KORVAN_FAULT_NO_TMPFILE", "KORVAN_FAULT_CHANGE", "KORVAN_FAULT_WATCH"};

// Disarms the shim however the action ends.
struct Disarm
{
    ResetFunction reset;
    ~Disarm()
    {
        for (const char* name : Variables)
            qunsetenv(name);
        reset();
    }
};

} // namespace

void runUnderFaultShim(char** argv)
{
    if (shimFunction<ResetFunction>("korvan_fault_reset"))
        return;
    // Set just before the restart, so a second run still lacking the shim stops here instead of
    // restarting forever.
    if (qEnvironmentVariableIsSet("KORVAN_FAULT_RESTARTED"))
        qFatal("the fault shim %s did not load", KORVAN_FAULT_SHIM);
    QByteArray preload = KORVAN_FAULT_SHIM;
    const QByteArray before = qgetenv("LD_PRELOAD");
    if (!before.isEmpty())
        preload += ':' + before;
    qputenv("LD_PRELOAD", preload);
    // A sanitizer build wants its runtime first among the preloaded libraries.
    QByteArray asan = qgetenv("ASAN_OPTIONS");
    asan += QByteArray(asan.isEmpty() ? "" : ":") + "verify_asan_link_order=0";
    qputenv("ASAN_OPTIONS", asan);
    qputenv("KORVAN_FAULT_RESTARTED", "1");
    // execv returns only on failure, so the next line is reached only then.
    execv("/proc/self/exe", argv);
    qFatal("cannot start %s again under the fault shim", argv[0]);
}

long injectFault(const Fault& fault, const QString& pathPart, const std::function<void()>& action,
                 long* onMainThread)
{
    const auto reset = shimFunction<ResetFunction>("korvan_fault_reset");
    const auto hits = shimFunction<HitsFunction>("korvan_fault_hits");
    const auto mainThreadHits = shimFunction<HitsFunction>("korvan_fault_main_thread_hits");
    if (!reset || !hits || !mainThreadHits)
        qFatal("the fault shim is not loaded");
    Disarm disarm{reset};
    qputenv("KORVAN_FAULT_PATH", pathPart.toLocal8Bit());
    qputenv("KORVAN_FAULT_CALLS", fault.calls.toLatin1());
    qputenv("KORVAN_FAULT_ERRNO", fault.error.toLatin1());
    qputenv("KORVAN_FAULT_AT", fault.at.toLatin1());
    qputenv("KORVAN_FAULT_SHORT", fault.shortWrite ? "1" : "0");
    qputenv("KORVAN_FAULT_NO_TMPFILE", fault.noTmpfile ? "1" : "0");
    qputenv("KORVAN_FAULT_CHANGE", fault.change.toLatin1());
    qputenv("KORVAN_FAULT_WATCH", fault.watch ? "1" : "0");
    reset();
    action();
    if (onMainThread)
        *onMainThread = mainThreadHits();
    // The result is computed before the destructor of disarm calls reset again.
    return hits();
}
