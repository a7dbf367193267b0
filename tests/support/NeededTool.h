#pragma once

#include <QTest>

// Skips the current test where the system lacks something it needs (a tool, a kind of
// mount). With KORVAN_NO_SKIP=1, as in CI, the test fails instead: a skip counts as a pass
// in ctest, so a machine missing the tool would otherwise look fully tested.
#define SKIP_WITHOUT(message)                                                                      \
    do {                                                                                           \
        if (qEnvironmentVariableIntValue("KORVAN_NO_SKIP"))                                        \
            QFAIL(message);                                                                        \
        QSKIP(message);                                                                            \
    } while (false)
