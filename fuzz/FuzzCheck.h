#pragma once
#include <cstdio>
#include <cstdlib>

// A broken property aborts, so the fuzzer saves the input; the line says which one. Upper
// case: Qt headers have functions named check.
#define FUZZ_CHECK(ok)                                                                             \
    do {                                                                                           \
        if (!(ok)) {                                                                               \
            std::fprintf(stderr, "check failed at line %d: %s\n", __LINE__, #ok);                  \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
