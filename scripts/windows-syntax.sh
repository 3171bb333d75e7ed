#!/usr/bin/env bash
# Compiles every source of the program (windows, moth-cli, the libraries, the
# build tools) with MinGW-w64 for syntax alone, against the Qt headers of the
# Linux build, so that a POSIX-only call outside a Windows branch is found
# here. Debian has no Qt built for Windows, but Qt's headers are one set for
# every system (each picks its Windows parts by _WIN32, which MinGW defines);
# only the linux-g++ mkspec folder is traded for win32-g++. The tests, the
# benchmarks and the board simulator are left out: they drive the program
# through POSIX pseudo-terminals, and the tests that need none are built for
# Windows for real (scripts/windows-core.sh).
#
# It takes the commands from build/compile_commands.json (configured and built
# first where missing, for the generated moc and form headers).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

if [[ ! -f build/compile_commands.json ]]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build build --parallel >/dev/null

python3 - "$root" "$(nproc)" <<'EOF'
import json, os, shlex, subprocess, sys
from concurrent.futures import ThreadPoolExecutor

root, jobs = sys.argv[1], int(sys.argv[2])
skip = ("build", "tests", "bench", "sim")
commands = []
for entry in json.load(open(os.path.join(root, "build", "compile_commands.json"))):
    rel = os.path.relpath(entry["file"], root)
    if rel.startswith("..") or rel.split(os.sep)[0] in skip:
        continue
    args = shlex.split(entry["command"])[1:]
    kept = []
    i = 0
    while i < len(args):
        if args[i] in ("-o", "-c"):
            i += 2
            continue
        if args[i] != "-fPIC":
            kept.append(args[i].replace("/mkspecs/linux-g++", "/mkspecs/win32-g++"))
        i += 1
    # Qt's own Windows builds compile with the wide Win32 calls.
    commands.append((rel, ["x86_64-w64-mingw32-g++-posix", "-fsyntax-only", "-DUNICODE",
                           "-D_UNICODE", *kept, entry["file"]]))

def compile(item):
    rel, command = item
    done = subprocess.run(command, cwd=os.path.join(root, "build"), capture_output=True, text=True)
    return rel, done.returncode, done.stdout + done.stderr

if not commands:
    sys.exit("windows-syntax: build/compile_commands.json names no source of this tree")
failed = 0
with ThreadPoolExecutor(jobs) as pool:
    for rel, rc, out in pool.map(compile, commands):
        if out:
            sys.stderr.write(out)
        if rc != 0:
            failed += 1
            print(f"windows-syntax: {rel} does not compile with MinGW", file=sys.stderr)
if failed:
    print(f"windows-syntax: {failed} of {len(commands)} sources do not compile with MinGW",
          file=sys.stderr)
    sys.exit(1)
print(f"windows-syntax: all {len(commands)} sources compile with MinGW (syntax only)")
EOF
