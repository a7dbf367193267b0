#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ and
# runs the tests there. Leak checks stay off: Qt's caches read as leaks at exit.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-asan -G Ninja -DKORVAN_SANITIZE=ON -DKORVAN_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-asan
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:${UBSAN_OPTIONS:-}"
cd build-asan
# Not the end-to-end tests: they drive the program under X with waits sized for the plain
# build, which runs them; under the sanitizers the program is several times slower and they
# time out (a 16 MB copy to the clipboard, a file dialog that takes its keys late).
ctest --output-on-failure -j2 -LE e2e "$@"
