#!/usr/bin/env bash
# Builds the libFuzzer targets into build-fuzz/ and runs each for SECONDS (default 20).
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
#        scripts/fuzz.sh --campaign [SECONDS] [TARGET...]
# A short run puts new inputs in a scratch corpus; the seeds in fuzz/corpus/ stay as they are.
# A campaign (default an hour per target) grows the corpus, then merges what it found into
# fuzz/corpus/<target>/ (only inputs that add coverage), and reports executions,
# coverage (edges) and features for each target; a log per target stays in build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
campaign=false
if [ "${1:-}" = --campaign ]; then
    campaign=true
    shift
fi
if $campaign; then seconds="${1:-3600}"; else seconds="${1:-20}"; fi
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(rtf inifile cp932 include_path replace_all command_scan writer_tools journal proofread)
cmake -S . -B build-fuzz -G Ninja -DKORVAN_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ \
    -DKORVAN_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz --target "${targets[@]/#/fuzz_}"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:${UBSAN_OPTIONS:-}"
status=0
for t in "${targets[@]}"; do
    mkdir -p "$scratch/$t"
    log="$scratch/$t.log"
    $campaign && log="build-fuzz/campaign-$t.log"
    fuzzer="build-fuzz/fuzz/fuzz_$t"
    if "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=4096 -print_final_stats=1 -artifact_prefix="build-fuzz/crash-$t-" "$scratch/$t" "fuzz/corpus/$t" \
        >"$log" 2>&1; then
        execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
        [ -n "$execs" ] || execs=$(grep -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#')
        if $campaign; then
            cov=$(grep -oE 'cov: [0-9]+' "$log" | tail -1 | grep -oE '[0-9]+' || true)
            ft=$(grep -oE 'ft: [0-9]+' "$log" | tail -1 | grep -oE '[0-9]+' || true)
            # Found inputs that add coverage join the kept corpus; the seeds stay as they are
            # (a merge into a fresh folder would cut the long ones to the length limit).
            "$fuzzer" -merge=1 -timeout=10 -rss_limit_mb=2048 -max_len=4096 "fuzz/corpus/$t" \
                "$scratch/$t" >>"$log" 2>&1
            files=$(find "fuzz/corpus/$t" -type f | wc -l)
            echo "fuzz_$t: ${execs:-?} runs in ${seconds} s, cov ${cov:-?} edges, ft ${ft:-?}," \
                "corpus kept: $files files, no finding"
        else
            echo "fuzz_$t: ${execs:-?} runs in ${seconds} s, no finding"
        fi
    else
        echo "fuzz_$t: FINDING (input saved as build-fuzz/crash-$t-*)"
        tail -40 "$log"
        status=1
    fi
done
exit $status
