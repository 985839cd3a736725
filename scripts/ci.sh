#!/usr/bin/env bash
# Continuous integration: on a fresh minimal Debian 12 and 13 each, the
# README's test command (scripts/test.sh, which installs what it needs), then
# the Debian package it built, installed with apt on another fresh root of the
# same release, without the build packages, and started.
# Runs what is committed (each root gets a clone). Needs root.
# usage: scripts/ci.sh [RELEASE...]   (default: bookworm trixie)
set -uo pipefail
project=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
releases=("$@")
((${#releases[@]})) || releases=(bookworm trixie)
declare -A number=([bookworm]=12 [trixie]=13)

logs=$(mktemp -d /var/tmp/ondulix-ci.XXXXXX)
trap 'rm -rf "$logs"' EXIT

# The log without the package manager's and the compiler's progress lines.
readable() {
    grep -vE '^(Selecting previously|Preparing to unpack|Unpacking |Setting up |Processing triggers|\(Reading database|\[ *[0-9]+%\] |debconf: |Created symlink|update-alternatives: |Scanning |Building dependency|Reading )' || true
}

# fresh-debian.sh ARGS..., its output kept in LOG ($1) and shown as it comes
# (readable). In the background, so that an interruption reaches the trap
# below at once, and the trap can stop it by its process id.
in_fresh_root() {
    local log=$1 status
    shift
    : > "$log"
    "$project/scripts/fresh-debian.sh" "$@" > "$log" 2>&1 &
    running=$!
    tail -n +1 -f --pid="$running" "$log" | readable &
    wait "$running"
    status=$?
    running=
    wait # the display, until it has shown the end
    return $status
}
running=
# fresh-debian.sh ends its root, and the display then shows the end of its
# log. A signal that comes before the line that keeps its number finds it
# the only child.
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
trap 'stop 130' INT
trap 'stop 143' TERM
trap 'stop 129' HUP

failed=()
for release in "${releases[@]}"; do
    name="Debian ${number[$release]:-?} ($release)"
    share=$logs/$release
    mkdir -p "$share"
    started=$SECONDS

    echo "=== $name: scripts/test.sh on a fresh root"
    if ! in_fresh_root "$share/test.log" --share "$share" "$release" \
        'scripts/test.sh && cd build && cpack -G DEB -B /share/pkg > /share/cpack.log'; then
        failed+=("$name: scripts/test.sh")
        continue
    fi

    echo "=== $name: the package, installed on another fresh root"
    deb=$(cd "$share/pkg" && ls ondulix_*.deb)
    in_fresh_root "$share/install.log" --share "$share" "$release" "tests/package/install_fresh.sh /share/pkg/$deb" ||
        failed+=("$name: the package's install and start")
    echo "=== $name: $((SECONDS - started)) s"
done

if ((${#failed[@]})); then
    printf '=== FAILED: %s\n' "${failed[@]}"
    exit 1
fi
echo "=== passed on: ${releases[*]}"
