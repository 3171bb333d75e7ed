#!/usr/bin/env bash
# The Debian package, checked as Debian and a lab machine would check it:
#
#  1. builds it with Debian's hardening flags (`all` of a build without the
#     tests, so whatever the install rules take is built), checks the flags
#     in the executables, the changelog's version, the desktop entry and the
#     AppStream file, and runs lintian on it: any error or warning fails, and
#     so does an informational tag that packaging/README.md does not explain;
#  2. installs it with apt-get in a fresh Debian 12 (bookworm) chroot and runs
#     the installed programs there: moth --version, moth-cli --help and ports,
#     identify / download / a 200-sample acquire / analyse through moth-cli
#     against the installed moth-board, and the window offscreen;
#  3. then, with the checker's own tools added (man-db, Xvfb, xdotool), reads
#     `man moth-cli`, and clicks Help in a real window where no browser is
#     installed: the guide must open in the program's own window;
#  4. purges the package: nothing of it may stay.
#
#   sudo scripts/check-deb.sh
#   KEEP_CHROOT=1 sudo scripts/check-deb.sh     # keep the chroot to look into
#
# Needs root (debootstrap, chroot, mount) and Debian's package archive
# (DEBIAN_MIRROR, default deb.debian.org). ./run-tests.sh runs it when it runs
# as root. Between runs MOTH_DEB_CACHE (default /var/cache/moth-check-deb)
# keeps a tarball of the fresh debootstrap (made anew after a week), apt's
# package lists and the .deb files apt fetched last time; without it, all is
# fetched again.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ $(id -u) -ne 0 ]]; then
    echo "check-deb.sh needs root (debootstrap, chroot, mount)" >&2
    exit 1
fi
mirror="${DEBIAN_MIRROR:-http://deb.debian.org/debian}"
cache="${MOTH_DEB_CACHE:-/var/cache/moth-check-deb}"
build=build-deb

step_start=$SECONDS
step() {
    printf '== %s (%d s)\n' "$*" $((SECONDS - step_start))
}
fail() {
    echo "check-deb.sh: $*" >&2
    exit 1
}

scripts/deps.sh --package >/dev/null

# ---------------------------------------------------------------- the package
step "building the package in $build"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# CMake takes no CPPFLAGS, and fortify is one of them.
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMOTH_TESTS=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr "-DCMAKE_CXX_FLAGS=$cxxflags" \
    "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" >"$build.configure.log" 2>&1 ||
    { cat "$build.configure.log"; exit 1; }
rm -f "$build.configure.log"
cmake --build "$build" --parallel "$(nproc)" >"$build/build.log" 2>&1 ||
    { tail -40 "$build/build.log"; exit 1; }
rm -f "$build"/moth_*.deb
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log"; exit 1; }
deb=$(ls "$build"/moth_*.deb)
debname=$(basename "$deb")
echo "$deb, $(stat -c %s "$deb") bytes"
dpkg-deb -f "$deb" Package Version Maintainer Depends Recommends

step "checking the package"
version=$(dpkg-deb -f "$deb" Version)
logged=$(dpkg-parsechangelog -l packaging/changelog -S Version)
[[ "$version" == "$logged" ]] ||
    fail "the package is $version, the changelog's last entry $logged: add an entry to packaging/changelog"

unpacked=$(mktemp -d /tmp/moth-deb.XXXXXX)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
for exe in moth moth-cli moth-board; do
    # Read whole first: grep -q would stop reading, and pipefail count that.
    program=$(readelf -lW "$unpacked/usr/bin/$exe")
    dynamic=$(readelf -dW "$unpacked/usr/bin/$exe")
    symbols=$(readelf --dyn-syms -W "$unpacked/usr/bin/$exe")
    grep -q GNU_RELRO <<<"$program" || fail "$exe: no relro"
    grep -Eq 'BIND_NOW|FLAGS.*\bNOW\b' <<<"$dynamic" || fail "$exe: no bindnow"
    grep -q __stack_chk_fail <<<"$symbols" || fail "$exe: no stack protector"
    grep -Eq '__[a-z]+_chk@' <<<"$symbols" || fail "$exe: no fortified call"
done
echo "relro, bindnow, stack protector and fortify in moth, moth-cli and moth-board"
desktop-file-validate "$unpacked/usr/share/applications/moth.desktop"
appstreamcli validate --no-net --pedantic "$unpacked"/usr/share/metainfo/*.metainfo.xml

tags=$(lintian --display-info --pedantic --color never "$deb" 2>/dev/null) || true
[[ -n "$tags" ]] && echo "$tags"
if grep -Eq '^(E|W): ' <<<"$tags"; then
    fail "lintian reports errors or warnings"
fi
# lintian's own verdict too, in case a tag slipped past the pattern above.
lintian --fail-on error,warning "$deb" >/dev/null 2>&1 || fail "lintian fails the package"
for tag in $(sed -En 's/^[IP]: [^ ]+: ([a-z0-9-]+).*/\1/p' <<<"$tags" | sort -u); do
    grep -q -- "\`$tag\`" packaging/README.md ||
        fail "lintian's $tag is not explained in packaging/README.md"
done
echo "lintian: no error, no warning; its notes are explained in packaging/README.md"

# ----------------------------------------------------------------- the chroot
root=$(mktemp -d /tmp/moth-bookworm.XXXXXX)
pids=()
# Ends what this script started in the chroot: the processes it put in the
# background, and any they started in turn (every process whose root is the
# chroot), each by its id.
stop_all() {
    for pid in "${pids[@]}" $(chroot_pids); do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    pids=()
}
chroot_pids() {
    local link
    for link in /proc/[0-9]*/root; do
        [[ "$(readlink "$link" 2>/dev/null)" == "$root" ]] && basename "$(dirname "$link")"
    done
    true
}
cleanup() {
    stop_all
    for m in "$root/dev/pts" "$root/proc"; do
        if mountpoint -q "$m"; then umount "$m" || umount -l "$m" || true; fi
    done
    rm -rf "$unpacked"
    if [[ -n "${KEEP_CHROOT:-}" ]]; then
        echo "chroot kept in $root"
    elif grep -q " $root/" /proc/mounts; then
        # Never remove a tree that still has something of the host mounted in it.
        echo "check-deb.sh: $root still has mounts; left in place" >&2
    else
        rm -rf "$root"
    fi
}
trap cleanup EXIT
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }
# In the background: the shell that runs it becomes the program, so that $!
# is the program's own id.
in_root_bg() { exec chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

mkdir -p "$cache/archives"
exec 9>"$cache/lock"
tarball="$cache/bookworm-minbase.tar"
step "a fresh Debian 12 in $root"
flock 9
if [[ -f "$tarball" && -z $(find "$tarball" -mtime +6) ]] && tar -C "$root" -xf "$tarball"; then
    echo "unpacked from $tarball ($(date -r "$tarball" +%F))"
else
    rm -rf "${root:?}"/* "$tarball"
    debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.log" 2>&1 ||
        { tail -20 "$root.log"; rm -f "$root.log"; fail "debootstrap failed"; }
    rm -f "$root.log"
    chroot "$root" apt-get clean
    tar -C "$root" -cf "$tarball.part" . && mv "$tarball.part" "$tarball"
    echo "made with debootstrap, kept as $tarball"
fi
cp "$cache"/archives/*.deb "$root/var/cache/apt/archives/" 2>/dev/null || true
if [[ -d "$cache/lists" ]]; then
    cp -r "$cache/lists/." "$root/var/lib/apt/lists/" 2>/dev/null || true
fi
flock -u 9
# A chroot that lives for a minute needs no fsync after every file dpkg
# unpacks (as sbuild and pbuilder set it up).
echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/moth-check-unsafe-io"
# As a lab machine has it: the release, its updates and its security fixes.
security="${mirror%/debian}/debian-security"
cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb $security bookworm-security main
EOF
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
# A pseudo-terminal for moth-board: a devpts of the chroot's own.
mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$root/dev/pts"

step "apt-get install ./$debname"
cp "$deb" "$root/tmp/"
in_root apt-get update -q >"$root/tmp/apt.log" 2>&1 || { cat "$root/tmp/apt.log"; fail "apt-get update"; }
in_root sh -c "cd /tmp && DEBIAN_FRONTEND=noninteractive apt-get install -y -q ./$debname" \
    >"$root/tmp/apt.log" 2>&1 || { cat "$root/tmp/apt.log"; fail "apt-get install"; }
grep -E '^(Need to get|After this operation|[0-9]+ upgraded)' "$root/tmp/apt.log" || true
for p in fonts-liberation xdg-utils; do
    in_root dpkg-query -W -f='${Package} ${Version}\n' "$p" || fail "$p did not come with the package"
done

step "the installed programs"
missing=$(in_root sh -c 'ldd /usr/bin/moth /usr/bin/moth-cli /usr/bin/moth-board | grep "not found"' || true)
[[ -z "$missing" ]] || fail "libraries missing after install: $missing"
echo "every library of moth, moth-cli and moth-board found"
# The version comes before the window toolkit starts: no display needed.
out=$(in_root moth --version)
[[ "$out" == "moth $version" ]] || fail "moth --version printed \"$out\""
echo "$out"
help=$(in_root moth-cli --help)
for sub in ports identify download acquire analyse; do
    grep -q "moth-cli $sub" <<<"$help" || fail "moth-cli --help does not name $sub"
done
echo "moth-cli --help names ports, identify, download, acquire and analyse"
in_root moth-cli ports >/dev/null || fail "moth-cli ports failed"
echo "moth-cli ports: exit 0"

step "moth-cli against the installed moth-board"
# Built for the simulated board alone; the package does not carry it.
cp "$build/bin/ASM/SAR_MOTH.hex" "$root/tmp/SAR_MOTH.hex"
board() {
    rm -f "$root/tmp/board.out"
    in_root_bg moth-board --model C2 >"$root/tmp/board.out" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
        [[ -s "$root/tmp/board.out" ]] && break
        sleep 0.05
    done
    dev=$(head -1 "$root/tmp/board.out")
    [[ "$dev" == /dev/pts/* ]] || fail "moth-board printed \"$dev\""
}
board
out=$(in_root moth-cli identify --port "$dev")
[[ "$out" == "RKT70C2 version 2.1" ]] || fail "identify printed \"$out\""
echo "identify: $out"
# The installed folder holds no image, so a download of the model's image
# stops with the missing file's message.
if in_root moth-cli download --port "$dev" --quiet 2>"$root/tmp/err"; then
    fail "a download found an image in the installed folder"
fi
grep -q SAR_MOTH.hex "$root/tmp/err" || { cat "$root/tmp/err"; fail "no message for the missing image"; }
echo "download without --firmware: exit 1, $(head -1 "$root/tmp/err")"
in_root moth-cli download --port "$dev" --firmware /tmp/SAR_MOTH.hex 2>"$root/tmp/err" ||
    { cat "$root/tmp/err"; fail "download failed"; }
echo "download --firmware: $(tail -1 "$root/tmp/err")"
in_root moth-cli acquire --port "$dev" --model RKT70C2 --samples 200 --output /tmp/run.csv \
    2>"$root/tmp/err" || { cat "$root/tmp/err"; fail "acquire failed"; }
out=$(in_root moth-cli analyse /tmp/run.csv)
grep -q "RKT70C2 200/200" <<<"$out" || fail "analyse printed \"$out\""
echo "acquire 200 samples, analyse: $out"

step "the window offscreen"
set +e
in_root env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=/tmp/runtime-moth timeout 5 moth \
    >/dev/null 2>"$root/tmp/moth.err"
rc=$?
set -e
[[ $rc -eq 124 ]] || { cat "$root/tmp/moth.err"; fail "moth ended with $rc offscreen"; }
echo "moth ran offscreen for 5 s (stopped by timeout)"

step "the checker's tools: man-db, Xvfb, xdotool"
in_root sh -c 'DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends man-db xvfb xdotool' \
    >"$root/tmp/apt.log" 2>&1 || { cat "$root/tmp/apt.log"; fail "apt-get install of the tools"; }
page=$(in_root env MANWIDTH=80 MANPAGER=cat man moth-cli 2>&1 | col -b)
for word in ports identify download acquire analyse "EXIT STATUS" "--firmware" "--samples"; do
    grep -q -- "$word" <<<"$page" || fail "man moth-cli does not show $word"
done
echo "man moth-cli shows the subcommands, their options and the exit status:"
sed -n '/^EXIT STATUS/,/^ENVIRONMENT/p' <<<"$page" | sed '$d'

step "Help without a browser"
in_root sh -c 'for b in x-www-browser www-browser firefox firefox-esr chromium; do
    ! command -v $b; done' || fail "a browser is installed in the chroot"
in_root_bg Xvfb :31 -screen 0 1366x768x24 -nolisten tcp >"$root/tmp/xvfb.log" 2>&1 &
pids+=($!)
x() { in_root env DISPLAY=:31 "$@"; }
for _ in $(seq 100); do
    x xdotool getmouselocation >/dev/null 2>&1 && break
    sleep 0.05
done
in_root_bg env DISPLAY=:31 XDG_RUNTIME_DIR=/tmp/runtime-moth moth >/dev/null 2>"$root/tmp/moth.err" &
pids+=($!)
main=$(x timeout 20 xdotool search --sync --onlyvisible --name '^MOTH$' | head -1) ||
    { cat "$root/tmp/moth.err"; fail "the main window did not show"; }
# Alt+H opens the Help menu, H its Help item.
x xdotool windowfocus --sync "$main" key --clearmodifiers alt+h sleep 0.3 key h
guide=$(x timeout 20 xdotool search --sync --onlyvisible --name '^MOTH user guide$' | head -1) ||
    { cat "$root/tmp/moth.err"; fail "Help showed no guide window"; }
echo "Help opened the guide in the window \"$(x xdotool getwindowname "$guide")\""
echo "  (xdg-open said: $(grep xdg-open: "$root/tmp/moth.err" | tail -1))"

step "apt-get purge moth"
stop_all
in_root sh -c 'DEBIAN_FRONTEND=noninteractive apt-get purge -y -q moth' >"$root/tmp/apt.log" 2>&1 ||
    { cat "$root/tmp/apt.log"; fail "apt-get purge"; }
left=$(cd "$unpacked" && find . -mindepth 1 ! -type d -printf '/%P\n' | while read -r f; do
    [[ -e "$root$f" || -L "$root$f" ]] && echo "$f"
done; ls -d "$root/usr/share/moth" "$root/usr/share/doc/moth" 2>/dev/null || true)
[[ -z "$left" ]] || fail "left after the purge: $left"
echo "nothing of the package is left"

flock 9
rm -f "$cache"/archives/*.deb
cp "$root"/var/cache/apt/archives/*.deb "$cache/archives/" 2>/dev/null || true
rm -rf "$cache/lists" && mkdir -p "$cache/lists"
cp -r "$root/var/lib/apt/lists/." "$cache/lists/"
rm -f "$cache/lists/lock"
flock -u 9

step "passed"
