#!/usr/bin/env bash
# Runs a Windows program under Wine, as the cross-compiling emulator of the
# Windows core build (cmake/mingw-w64-x86_64.cmake): `wine-run.sh PROGRAM ARGS`.
#
# Now and then (seen about once in a thousand starts on a loaded machine) Wine
# fails before the program has run: it exits with no output at all, or with
# nothing but one of its own start-up errors: "wine client error:..." (its
# server went away) or "err:virtual:..." (it could not lay out the process's
# memory, e.g. "failed to map the shared user data"). Such a start, and only
# such a start, is made once more. A program that ran has written to standard
# output (every test program does before its first case, and flushes it), and
# a program that crashed gets Wine's "Unhandled exception" lines, so a failing
# test is never retried and never hidden. Each retry is told on standard error
# and, when MOTH_WINE_RETRY_LOG names a file, added to it.
set -u

wine=${MOTH_WINE:-}
if [[ -z "$wine" ]]; then
    wine=$(command -v wine64 || true)
    [[ -z "$wine" && -x /usr/lib/wine/wine64 ]] && wine=/usr/lib/wine/wine64
fi
if [[ -z "$wine" ]]; then
    echo "wine-run: no wine64 on this machine (Debian package wine64)" >&2
    exit 127
fi
# No .NET and no browser engine: without these Wine offers to install them.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}

# Every line of what Wine wrote when it failed to start a program.
startFailure='^((wine client error:|([0-9a-f]+:)?err:virtual:).*)?$'

out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
for attempt in 1 2; do
    "$wine" "$@" >"$out" 2>"$err"
    rc=$?
    if [[ $rc -eq 0 || -s "$out" || $attempt -eq 2 ]] || grep -qvE "$startFailure" "$err"; then
        break
    fi
    what="no output at all"
    [[ -s "$err" ]] && what="only \"$(head -1 "$err")\""
    note="wine-run: Wine exited with $rc and $what starting $*; started it once more"
    echo "$note" >&2
    [[ -n "${MOTH_WINE_RETRY_LOG:-}" ]] && echo "$note" >>"$MOTH_WINE_RETRY_LOG"
done
cat "$out"
cat "$err" >&2
exit $rc
