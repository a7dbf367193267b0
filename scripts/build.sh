#!/usr/bin/env bash
# Configures and builds into build/ (a working program folder).
set -euo pipefail
cd "$(dirname "$0")/.."
# Checkouts in other folders (clones, worktrees) share compiled objects: paths are taken relative
# to the checkout, and the folder is left out of the hash (debug info may then name another
# checkout's folder, which only a debugger sees).
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build build
