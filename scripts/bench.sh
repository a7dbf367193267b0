#!/usr/bin/env bash
# Builds, generates the CP932 corpus in build/bench-corpus, runs Korvan and the peers on it and
# writes the table to bench/RESULTS.md. Not part of the test run.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build build --target bench_korvan bench_scan bench_print bench_loading bench_replace bench_proofread bench_genko_window
exec python3 bench/compare.py
