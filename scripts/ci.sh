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

failed=()
for release in "${releases[@]}"; do
    name="Debian ${number[$release]:-?} ($release)"
    share=$logs/$release
    mkdir -p "$share"
    started=$SECONDS

    echo "=== $name: scripts/test.sh on a fresh root"
    "$project/scripts/fresh-debian.sh" --share "$share" "$release" \
        'scripts/test.sh && cd build && cpack -G DEB -B /share/pkg > /share/cpack.log' 2>&1 |
        tee "$share/test.log" | readable
    if ((PIPESTATUS[0] != 0)); then
        failed+=("$name: scripts/test.sh")
        continue
    fi

    echo "=== $name: the package, installed on another fresh root"
    deb=$(cd "$share/pkg" && ls ondulix_*.deb)
    "$project/scripts/fresh-debian.sh" --share "$share" "$release" \
        "tests/package/install_fresh.sh /share/pkg/$deb" 2>&1 | tee "$share/install.log" | readable
    ((PIPESTATUS[0] == 0)) || failed+=("$name: the package's install and start")
    echo "=== $name: $((SECONDS - started)) s"
done

if ((${#failed[@]})); then
    printf '=== FAILED: %s\n' "${failed[@]}"
    exit 1
fi
echo "=== passed on: ${releases[*]}"
