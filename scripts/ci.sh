#!/usr/bin/env bash
# Continuous integration: on a fresh minimal Debian 12 and 13 each, the
# README's test command (scripts/test.sh, which installs what it needs), then
# the Debian package it built, installed with apt on another fresh root of the
# same release, without the build packages, and started.
# Runs what is committed (each root gets a clone). Needs root.
# usage: scripts/ci.sh [RELEASE...]   (default: bookworm trixie)
#
# The releases run at once, each in a process group of its own and with a
# log of its own. While they run, only their step lines ("=== Debian 13:
# STEP: 12 s") are shown; each release's whole log follows when it ends,
# and the run ends with each release's time and, for a release that
# failed, which step failed and the end of its log.
set -uo pipefail
project=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
declare -A number=([bookworm]=12 [trixie]=13)
name_of() { echo "Debian ${number[$1]:-?} ($1)"; }

# The log without the package manager's and the compiler's progress lines.
readable() {
    grep --line-buffered -vE '^(Selecting previously|Preparing to unpack|Unpacking |Setting up |Processing triggers|\(Reading database|\[ *[0-9]+/[0-9]+\] |\[ *[0-9]+%\] |debconf: |Created symlink|update-alternatives: |Scanning |Building dependency|Reading )' || true
}

# fresh-debian.sh ARGS..., its output kept in LOG ($1). In the background,
# so that an interruption reaches the trap below at once, and the trap can
# stop it by its process id.
running=
in_fresh_root() {
    local log=$1 status
    shift
    "$project/scripts/fresh-debian.sh" "$@" >> "$log" 2>&1 &
    running=$!
    wait "$running"
    status=$?
    running=
    return $status
}
# fresh-debian.sh ends its root. A signal that comes before the line that
# keeps its number finds it the only child.
stop() { # $1: the exit status
    local pid
    if [[ -n $running ]]; then
        kill -TERM "$running" 2> /dev/null
    else
        for pid in $(jobs -rp); do kill -TERM "$pid" 2> /dev/null; done
    fi
    wait
    exit "$1"
}

# One release, in its process group: scripts/test.sh on a fresh root, then
# the package on another. Its log is LOGS/RELEASE.log; what failed, if
# anything, LOGS/RELEASE.failed.
if [[ ${1:-} == --release ]]; then
    release=$2 logs=$3
    trap 'stop 130' INT
    trap 'stop 143' TERM
    trap 'stop 129' HUP
    log=$logs/$release.log
    share=$logs/$release
    mkdir -p "$share"
    # Each release runs in a session of its own (setsid below): where the
    # kernel groups processes by session (autogroups, Debian's default and
    # this machine's), each has an equal share of the processors, and a
    # nice level would order a release's processes only among themselves.
    if ! in_fresh_root "$log" --share "$share" "$release" \
        "scripts/test.sh && cd build && cpack -G DEB -B /share/pkg > /share/cpack.log"; then
        echo "scripts/test.sh" > "$logs/$release.failed"
        exit 1
    fi
    started=$SECONDS
    deb=$(cd "$share/pkg" && ls ondulix_*.deb)
    if ! in_fresh_root "$log" --share "$share" "$release" "tests/package/install_fresh.sh /share/pkg/$deb"; then
        echo "the package's install and start" > "$logs/$release.failed"
        exit 1
    fi
    echo "=== Debian ${number[$release]:-$release}: the package's install: $((SECONDS - started)) s" >> "$log"
    exit 0
fi

releases=("$@")
((${#releases[@]})) || releases=(bookworm trixie)
logs=$(mktemp -d /var/tmp/ondulix-ci.XXXXXX)
started=$SECONDS

# However the run ends, the releases still running are stopped (their whole
# process group: fresh-debian.sh then ends its root) and waited for before
# their logs go.
declare -A group=() # a release's process group -> the release
follow=
finish() {
    trap '' INT TERM HUP
    local pid
    for pid in "${!group[@]}"; do
        kill -TERM -- "-$pid" 2> /dev/null || kill -TERM "$pid" 2> /dev/null || true
    done
    [[ -z $follow ]] || kill "$follow" 2> /dev/null
    wait
    rm -rf "$logs"
}
trap finish EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

release_logs=()
for release in "${releases[@]}"; do
    : > "$logs/$release.log"
    release_logs+=("$logs/$release.log")
    setsid "$BASH" "$project/scripts/ci.sh" --release "$release" "$logs" < /dev/null &
    group[$!]=$release
    echo "=== $(name_of "$release"): scripts/test.sh on a fresh root, then the package on another"
done
# The step lines of all releases ("=== Debian 13: ..."), as they come.
tail -q -n +1 -F "${release_logs[@]}" 2> /dev/null > >(grep --line-buffered '^=== Debian [0-9]*: ') &
follow=$!

declare -A took=()
while ((${#group[@]})); do
    wait -n -p ended "${!group[@]}"
    release=${group[$ended]}
    unset "group[$ended]"
    took[$release]=$((SECONDS - started))
    echo
    echo "----- $(name_of "$release"): the whole log -----"
    readable < "$logs/$release.log"
    echo "----- $(name_of "$release"): end of the log -----"
    echo
done
kill "$follow" 2> /dev/null
wait "$follow" 2> /dev/null
follow=

failed=()
for release in "${releases[@]}"; do
    if [[ -f $logs/$release.failed ]]; then
        echo "=== $(name_of "$release"): FAILED after ${took[$release]} s"
        failed+=("$release")
    else
        echo "=== $(name_of "$release"): ${took[$release]} s"
    fi
done
echo "=== the run: $((SECONDS - started)) s"

# A red run ends with the end of each failed release's log, then which
# release and which step failed.
if ((${#failed[@]})); then
    verdicts=()
    for release in "${failed[@]}"; do
        step=$(grep -m 1 -oP '^=== [^:]+: \K.*(?=: FAILED after)' "$logs/$release.log")
        verdicts+=("=== FAILED: $(name_of "$release"): $(cat "$logs/$release.failed")${step:+, in the step \"$step\"}")
        echo "----- $(name_of "$release"): the end of its log -----"
        readable < "$logs/$release.log" | tail -n 60
    done
    printf '%s\n' "${verdicts[@]}"
    exit 1
fi
echo "=== passed on: ${releases[*]}"
