#!/usr/bin/env bash
# Builds the Debian package, installs it in a clean Debian 12 (bookworm)
# chroot with apt-get, as a lab machine would, and runs the installed program
# there. Takes some minutes and needs the network (debootstrap and apt fetch
# Debian's packages); it is not part of the test suite.
#
#   sudo scripts/check-deb.sh            # build dir build-deb/, chroot removed after
#   KEEP_CHROOT=1 sudo scripts/check-deb.sh
#
# DEBIAN_MIRROR picks the archive debootstrap fetches from.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ $(id -u) -ne 0 ]]; then
    echo "check-deb.sh needs root (debootstrap, chroot)" >&2
    exit 1
fi
mirror="${DEBIAN_MIRROR:-http://deb.debian.org/debian}"
build=build-deb

step() { printf '\n== %s\n' "$*"; }

if ! command -v debootstrap >/dev/null; then
    step "installing debootstrap"
    apt-get install -y debootstrap >/dev/null
fi

step "building the package"
# Only what the package holds: install must not build the tests first.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$build" --parallel 4 --target moth moth-board moth_images moth_guide moth_icon
rm -f "$build"/moth_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/moth_*.deb)
echo "$deb"
dpkg-deb -f "$deb" Package Version Depends

root=$(mktemp -d /tmp/moth-bookworm.XXXXXX)
cleanup() {
    for m in "$root/proc" "$root/dev/pts"; do
        mountpoint -q "$m" && umount "$m" || true
    done
    if [[ -z "${KEEP_CHROOT:-}" ]]; then
        rm -rf "$root"
    else
        echo "chroot kept in $root"
    fi
}
trap cleanup EXIT

step "making a clean Debian 12 in $root"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.debootstrap.log" 2>&1 || {
    tail -20 "$root.debootstrap.log"
    exit 1
}
tail -1 "$root.debootstrap.log"
rm -f "$root.debootstrap.log"
mount -t proc proc "$root/proc" 2>/dev/null || echo "(no /proc in the chroot)"

step "apt-get install ./$(basename "$deb")"
cp "$deb" "$root/tmp/"
chroot "$root" apt-get update -q >/dev/null
chroot "$root" sh -c "cd /tmp && DEBIAN_FRONTEND=noninteractive apt-get install -y -q ./$(basename "$deb")" |
    tail -4

step "the installed program"
chroot "$root" sh -c 'ls /usr/bin/moth /usr/bin/moth-board /usr/share/moth/ASM /usr/share/moth/doc'
missing=$(chroot "$root" sh -c 'ldd /usr/bin/moth /usr/bin/moth-board | grep "not found" || true')
if [[ -n "$missing" ]]; then
    echo "libraries missing after install:"
    echo "$missing"
    exit 1
fi
echo "every library of moth and moth-board found"
chroot "$root" moth-board --help | head -1
# Without a display: the version comes before the window toolkit starts.
chroot "$root" env -u DISPLAY moth --version
# The toolkit itself starts too, offscreen, and keeps running until stopped.
set +e
chroot "$root" env QT_QPA_PLATFORM=offscreen timeout 5 moth >/dev/null 2>"$root/tmp/moth.err"
rc=$?
set -e
if [[ $rc -eq 124 ]]; then
    echo "moth ran offscreen for 5 s (stopped by timeout)"
else
    echo "moth ended with $rc offscreen:"
    cat "$root/tmp/moth.err"
    exit 1
fi
step "passed in $SECONDS s"
