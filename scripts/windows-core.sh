#!/usr/bin/env bash
# The Windows core build: builds with MinGW-w64 (cmake/mingw-w64-x86_64.cmake)
# every plain C++ library (the core/ folders), the firmware
# image generator and the tests that need no Qt, in build-windows, and runs
# them under Wine. Then it checks that the images the Windows generator wrote
# equal those of the Linux build (build, made first when missing) byte for
# byte, and compiles every source of the program with MinGW for syntax alone
# (scripts/windows-syntax.sh). Any failure fails the command.
#
# The packages (g++-mingw-w64-x86-64-posix, wine64) come from scripts/deps.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
started=$SECONDS

out=build-windows
mingw=x86_64-w64-mingw32-g++-posix
for tool in "$mingw" wine64; do
    if ! command -v "$tool" >/dev/null && [[ ! -x /usr/lib/wine/$tool ]]; then
        echo "windows-core: $tool is missing (run scripts/deps.sh as root)" >&2
        exit 1
    fi
done
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
export MOTH_WINE=$wine
export WINEDLLOVERRIDES="mscoree,mshtml="

# googletest from Debian's source, built once with the same compiler (its
# configure runs no Windows program).
gtest=$root/$out/googletest
if [[ ! -f $gtest/install/lib/cmake/GTest/GTestConfig.cmake ]]; then
    echo "== googletest for Windows"
    cmake -S /usr/src/googletest -B "$gtest/build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$gtest/install" >/dev/null
    cmake --build "$gtest/build" --parallel >/dev/null
    cmake --install "$gtest/build" >/dev/null
fi

# Wine's first start makes its prefix (here one of this build's own) and starts
# its server: some seconds that would otherwise fall on the first programs (the
# image generator, test discovery). The server stays up until the step ends:
# one that quits while idle can drop a program that starts in that moment.
export WINEPREFIX=$root/$out/wine
mkdir -p "$out"
echo "== Wine start-up"
"$wineserver" -p >/dev/null 2>&1 || true
trap '"$wineserver" -k >/dev/null 2>&1 || true' EXIT
"$wine" wineboot --init >/dev/null 2>&1

echo "== Windows core build ($out)"
cmake -S . -B "$out" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DMOTH_WITH_QT=OFF -DGTest_DIR="$gtest/install/lib/cmake/GTest"
retries=$root/$out/wine-retries.log
: >"$retries"
export MOTH_WINE_RETRY_LOG=$retries
cmake --build "$out" --parallel

status=0
echo "== tests under Wine"
ctest --test-dir "$out" --output-on-failure --parallel "$(nproc)" --timeout 300 || status=1

echo "== firmware images: Windows against Linux"
if [[ ! -d build/bin/ASM ]]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build build --target moth_images >/dev/null
fi
for linux in build/bin/ASM/*.hex; do
    windows=$out/bin/ASM/$(basename "$linux")
    if cmp "$linux" "$windows"; then
        echo "same bytes: $(basename "$linux") ($(wc -c <"$linux") bytes)"
    else
        echo "windows-core: $windows differs from $linux" >&2
        status=1
    fi
done
[[ $(ls build/bin/ASM/*.hex | wc -l) -eq $(ls "$out"/bin/ASM/*.hex | wc -l) ]] || {
    echo "windows-core: the two builds wrote a different number of images" >&2
    status=1
}

echo "== syntax-only compile of every source with MinGW"
scripts/windows-syntax.sh || status=1

if [[ -s "$retries" ]]; then
    echo "== Wine starts that failed without any output and were made once more:"
    cat "$retries"
fi
echo "== Windows core step: $((SECONDS - started)) s"
exit $status
