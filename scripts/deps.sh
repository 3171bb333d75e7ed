#!/usr/bin/env bash
# Makes sure the Debian packages MOTH builds and runs with are installed.
# As root it installs what is missing; otherwise it prints the one apt-get line
# to run and fails.
set -euo pipefail

PACKAGES=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-serialport-dev qt6-charts-dev qt6-svg-dev libqt6opengl6-dev libxkbcommon-dev
    libgtest-dev libbenchmark-dev
    fonts-liberation
    # The run-file tests read saved runs back with Python's csv module and pandas.
    python3 python3-pandas
    # The report tests read the saved PDF back with pdftotext.
    poppler-utils
    # The fuzz targets: clang with its libFuzzer and sanitizer runtimes, and
    # the symbolizer that names the lines of a crash.
    clang-14 libclang-rt-14-dev llvm-14
    # The firmware-file tests compile 8051 programs and rewrite and read their
    # HEX files with the tools users build firmware with.
    sdcc srecord binutils
    g++-mingw-w64-x86-64-posix wine64 # the Windows core build, scripts/windows-core.sh
)
for what in "$@"; do
    case "$what" in
    # The demo needs a display server when there is none.
    --demo) PACKAGES+=(xvfb xauth) ;;
    # The package check: the package's build (dpkg-shlibdeps, dpkg-buildflags),
    # Debian's checks of it, and the clean Debian 12 it is installed in.
    --package) PACKAGES+=(dpkg-dev lintian appstream desktop-file-utils debootstrap) ;;
    *) echo "deps.sh: unknown option $what (--demo, --package)" >&2; exit 2 ;;
    esac
done

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y --no-install-recommends "${missing[@]}"
else
    echo "MOTH needs these Debian packages. Run this once, then try again:" >&2
    echo "  sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
fi
