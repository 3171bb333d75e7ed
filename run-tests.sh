#!/usr/bin/env bash
# Installs what is needed, builds MOTH and runs every test: the suite, the
# plain C++ part built for Windows and run under Wine (with the image check and
# the syntax-only compile of every source), the Debian package's check
# (scripts/check-deb.sh: lintian, then the package installed and run in a fresh
# Debian 12; as root only), the suite again built with AddressSanitizer and
# UndefinedBehaviorSanitizer, and every fuzz target for a bounded time over its
# seed corpus (60 s each when CI=true, 20 s otherwise; FUZZ_SECONDS overrides
# both). Any failure, crash, sanitizer report or leak fails the command.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel
export QT_QPA_PLATFORM=offscreen
# The serial tests spend their time on the paced line, not the processor (on
# two cores four jobs kept them busy a sixth of the time): at least four jobs.
jobs=$(nproc)
((jobs < 4)) && jobs=4
ctest --test-dir build --output-on-failure --parallel "$jobs" --timeout 300

scripts/windows-core.sh
if [[ $(id -u) -eq 0 ]]; then
    started=$SECONDS
    scripts/check-deb.sh
    echo "package check passed in $((SECONDS - started)) s"
else
    echo "package check left out: scripts/check-deb.sh needs root for debootstrap," \
        "chroot and mount (run it with sudo, or run ./run-tests.sh as root as CI does)"
fi

scripts/sanitizer-suite.sh
scripts/fuzz-targets.sh
