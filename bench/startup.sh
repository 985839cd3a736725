#!/usr/bin/env bash
# Start-up time (launch until the window is mapped on the X server) and peak
# memory (maximum resident set) of the built program, on a private Xvfb.
# usage: bench/startup.sh [PROGRAM] [RUNS]
set -euo pipefail
program=${1:-$(dirname "$0")/../build/ondulix}
runs=${2:-7}
work=$(mktemp -d)
for n in $(seq 191 240); do
    if [[ ! -e /tmp/.X$n-lock && ! -e /tmp/.X11-unix/X$n ]]; then display=:$n; break; fi
done
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
export DISPLAY=$display XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb
mkdir -m 700 "$XDG_RUNTIME_DIR"
until xdotool getmouselocation > /dev/null 2>&1; do sleep 0.05; done

times=() memory=()
for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    /usr/bin/time -f %M -o "$work/rss" "$program" > /dev/null 2>&1 &
    timer=$!
    until xdotool search --onlyvisible --name '^Ondulix$' > /dev/null 2>&1; do sleep 0.005; done
    times+=($((($(date +%s%N) - start) / 1000000)))
    sleep 0.5 # let it paint, so that the memory figure includes the painted window
    pkill -TERM -f "^$program\$" || true
    wait "$timer" || true
    memory+=($(tail -n 1 "$work/rss"))
done
median() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }
echo "start-up to a mapped window: median $(median "${times[@]}") ms (runs: ${times[*]})"
echo "peak resident memory: median $(median "${memory[@]}") KiB (runs: ${memory[*]})"
