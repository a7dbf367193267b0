#!/usr/bin/env bash
# Builds, generates the CP932 corpus in build/bench-corpus, runs Korvan and the peers on it and
# writes the table to bench/RESULTS.md. Not part of the test run.
set -euo pipefail
cd "$(dirname "$0")/.."
# The peers the table compares with, when missing (not needed to build or test the program).
missing=()
for package in vim xvfb xdotool featherpad mousepad kate; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" ||
        missing+=("$package")
done
if ((${#missing[@]})); then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends \
        "${missing[@]}" || echo "could not install ${missing[*]}: their figures stay n/a" >&2
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build build --target bench_korvan bench_scan bench_print bench_loading bench_replace bench_proofread bench_genko_window bench_find_window
exec python3 bench/compare.py
