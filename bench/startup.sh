#!/usr/bin/env bash
# Start-up time (launch until the window is mapped on the X server) and peak
# memory (maximum resident set) of the built program, on a private Xvfb.
# usage: bench/startup.sh [PROGRAM] [RUNS]
set -euo pipefail
program=${1:-$(dirname "$0")/../build/ondulix}
runs=${2:-7}
source "$(dirname "$0")/../tests/xvfb.sh"
start_xvfb
export QT_QPA_PLATFORM=xcb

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
