#pragma once

#include <QTest>

// Skips the current test where the system lacks something it needs (a tool, a package, a kind
// of mount, root). With KORVAN_NO_SKIP=1, as in CI, the test fails instead: a skip counts as a
// pass in ctest, so a machine missing the tool would otherwise look fully tested.
inline void skipWithout(const char* message, const char* file, int line)
{
    if (qEnvironmentVariableIntValue("KORVAN_NO_SKIP"))
        QTest::qFail(message, file, line);
    else
        QTest::qSkip(message, file, line);
}

// For the test function itself; a helper calls skipWithout() and its caller returns.
#define SKIP_WITHOUT(message)                                                                      \
    do {                                                                                           \
        skipWithout(message, __FILE__, __LINE__);                                                  \
        return;                                                                                    \
    } while (false)
