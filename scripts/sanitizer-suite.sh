#!/usr/bin/env bash
# Builds the whole project with AddressSanitizer and UndefinedBehaviorSanitizer
# (g++, in build-asan) and runs the test suite under it. Every process the
# tests start (the board simulator too) writes its sanitizer reports into one
# folder; any report there, or any failed test, fails the run. LeakSanitizer
# is on; Qt 6.4 offscreen leaves nothing it reports, so there are no
# suppressions.
set -euo pipefail
cd "$(dirname "$0")/.."

SAN="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
# A build type of its own, so that only these flags apply: -O1 with line tables
# (-g1) keeps the build short and still names the file and line of every frame
# of a report.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Sanitize \
    -DCMAKE_CXX_FLAGS="$SAN -O1 -g1" -DCMAKE_EXE_LINKER_FLAGS="$SAN" -DCMAKE_SHARED_LINKER_FLAGS="$SAN" -DMOTH_BENCH=OFF
cmake --build build-asan --parallel

reports="$PWD/build-asan/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:log_path=$reports/asan"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan"

# The instrumented programs run several times slower: half the jobs and a
# longer timeout keep the waits of the serial tests well inside their limits.
# Most of a serial test's time is the paced line, not the processor (on two
# cores four jobs kept them busy a third of the time), so at least four jobs.
jobs=$(( $(nproc) / 2 ))
(( jobs < 4 )) && jobs=4
status=0
echo "== test suite under AddressSanitizer and UndefinedBehaviorSanitizer ($jobs jobs)"
ctest --test-dir build-asan --output-on-failure --parallel "$jobs" --timeout 600 || status=1

if compgen -G "$reports/*" >/dev/null; then
    echo "== sanitizer reports:" >&2
    for f in "$reports"/*; do
        echo "-- $f" >&2
        head -60 "$f" >&2
    done
    status=1
fi
exit $status
