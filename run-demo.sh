#!/usr/bin/env bash
# Installs what is needed, builds MOTH and starts it with a simulated
# evaluation board attached as COM 1 (a SAR chip waiting in download mode).
# Pick "COM 1" and click Download.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh --demo
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel --target moth moth-board

board_pid=""
cleanup() { [[ -n "$board_pid" ]] && kill "$board_pid" 2>/dev/null || true; }
trap cleanup EXIT

# MOTH_DEMO_NEXT=1: the simulated chip already runs its evaluation firmware,
# for the main window's Next button instead of Download.
model="${MOTH_DEMO_MODEL:-C2}"
start=download
if [[ -n "${MOTH_DEMO_NEXT:-}" ]]; then
    case "$model" in
    D* | E*) start=firmware-sd ;;
    F*) start=firmware-fxx ;;
    *) start=firmware ;;
    esac
fi

if [[ -x build/bin/moth-board ]]; then
    coproc BOARD { exec build/bin/moth-board --model "$model" --start "$start"; }
    board_pid=$BOARD_PID
    read -r device <&"${BOARD[0]}"
    export MOTH_COM1="$device"
    echo "Simulated board (RKT70$model, $start) on $device, attached as COM 1"
fi

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "No display: starting MOTH under Xvfb on :99"
    exec_cmd=(xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/moth)
else
    exec_cmd=(build/bin/moth)
fi
"${exec_cmd[@]}"
