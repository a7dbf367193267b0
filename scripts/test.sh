#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the suite, the suite again under
# AddressSanitizer + UndefinedBehaviorSanitizer, and each fuzz target for a short while.
# Usage: scripts/test.sh [--quick] [CTEST ARGS...]   (--quick: the suite once, nothing else)
set -euo pipefail
cd "$(dirname "$0")/.."
# Paths relative to the checkout, so that clones in other folders share compiled objects.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
# With debug info the folder would be part of every key; leave it out (scripts/build.sh says why).
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
quick=false
if [ "${1:-}" = --quick ]; then
    quick=true
    shift
fi
scripts/install-deps.sh
scripts/build.sh
(cd build && ctest --output-on-failure -j2 "$@")
$quick && exit 0
scripts/test-sanitizers.sh "$@"
scripts/fuzz.sh "${KORVAN_FUZZ_SECONDS:-15}"
