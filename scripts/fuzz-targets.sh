#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang (in build-fuzz) and
# runs each for FUZZ_SECONDS (60 when CI=true, else 20) over a copy of its seed
# corpus, as many at once as there are cores. A crash, a sanitizer report, a
# leak or a broken check in any target fails the run; its input is kept in
# build-fuzz/findings/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ -z "${FUZZ_SECONDS:-}" ]]; then
    if [[ "${CI:-}" == "true" ]]; then FUZZ_SECONDS=60; else FUZZ_SECONDS=20; fi
fi
cmake -S tests/fuzz -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++-14
cmake --build build-fuzz --parallel

targets=(hex_download identify_reply sar_run sd_stream number_texts analysis run_file cli_set)
work=build-fuzz/runs
rm -rf "$work" build-fuzz/findings
export ASAN_OPTIONS="detect_leaks=1"
[[ -x /usr/bin/llvm-symbolizer-14 ]] && export ASAN_SYMBOLIZER_PATH=/usr/bin/llvm-symbolizer-14
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
jobs=$(nproc)
echo "== fuzz targets, ${FUZZ_SECONDS} s each, $jobs at once"

run_one() {
    local t=$1
    mkdir -p "$work/$t/corpus" "build-fuzz/findings/$t"
    cp tests/fuzz/corpus/"$t"/* "$work/$t/corpus/"
    local rc=0
    build-fuzz/fuzz_"$t" -max_total_time="$FUZZ_SECONDS" -print_final_stats=1 \
        -artifact_prefix="build-fuzz/findings/$t/" "$work/$t/corpus" >"$work/$t/log" 2>&1 || rc=$?
    echo "$rc" >"$work/$t/rc"
}

running=0
for t in "${targets[@]}"; do
    run_one "$t" &
    running=$((running + 1))
    if ((running >= jobs)); then
        wait -n
        running=$((running - 1))
    fi
done
wait

status=0
for t in "${targets[@]}"; do
    rc=$(cat "$work/$t/rc")
    # A target stopped on its seeds has printed neither figure.
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$t/log")
    cov=$(grep -o 'cov: [0-9]*' "$work/$t/log" | tail -1 || true)
    if [[ "$rc" == 0 ]]; then
        echo "fuzz_$t: clean, ${runs:-?} runs, ${cov:-cov: ?}"
    else
        echo "fuzz_$t: FAILED (exit $rc), ${runs:-?} runs; input kept in build-fuzz/findings/$t/" >&2
        grep -E 'broken:|ERROR:|runtime error|SUMMARY|^    #[0-9]' "$work/$t/log" | head -30 >&2 || true
        status=1
    fi
done
exit $status
