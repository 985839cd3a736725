#!/usr/bin/env bash
# Shared set-up of run.sh and test.sh: install the Debian packages that are
# missing, then configure and build in build/. Sourced, not run.

ONDULIX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ONDULIX_BUILD=${ONDULIX_BUILD:-$ONDULIX_ROOT/build}

# The lines of the given parts of packages.txt ("build", "test"), without
# comments and blank lines.
ondulix_package_lines() {
    awk -v parts=" $* " '
        { sub(/#.*/, ""); gsub(/^[ \t]+|[ \t]+$/, "") }
        /^\[.*\]$/ { part = substr($0, 2, length($0) - 2); next }
        $0 != "" && index(parts, " " part " ") { print }
    ' "$ONDULIX_ROOT/scripts/packages.txt"
}

# Whether this machine runs Debian of the given major release.
ondulix_on_debian() {
    [[ $(. /etc/os-release && echo "${ID:-}:${VERSION_ID:-}") == "debian:$1" ]]
}

# This machine's release as the step lines name it: "Debian 13".
ondulix_release() {
    (
        . /etc/os-release
        if [[ ${ID:-} == debian && -n ${VERSION_ID:-} ]]; then echo "Debian $VERSION_ID"; else echo "${PRETTY_NAME:-${ID:-Linux}}"; fi
    )
}

# The steps of a script, each with its time, so that a log shows where the
# time went: "=== Debian 13: STEP: 12 s". ondulix_step NAME begins a step
# (and ends the one before); ondulix_step_done ends it. A script that ends
# within a step says "=== Debian 13: STEP: FAILED after 12 s": the scripts
# that use steps call ondulix_step_failed from their EXIT trap.
ondulix_step_name= ondulix_step_start=
ondulix_step() {
    ondulix_step_done
    ondulix_step_name=$1 ondulix_step_start=$SECONDS
}
ondulix_step_done() {
    [[ -n $ondulix_step_name ]] || return 0
    echo "=== $(ondulix_release): $ondulix_step_name: $((SECONDS - ondulix_step_start)) s"
    ondulix_step_name=
}
ondulix_step_failed() {
    [[ -n $ondulix_step_name ]] || return 0
    echo "=== $(ondulix_release): $ondulix_step_name: FAILED after $((SECONDS - ondulix_step_start)) s" >&2
    ondulix_step_name=
}

ondulix_installed() {
    [[ $(dpkg-query -W -f='${Status}' "$1" 2>/dev/null) == "install ok installed" ]]
}

# Install what the given parts list and this machine lacks. The package
# lists are updated once per script, before the first package it installs.
ondulix_apt_updated=
ondulix_install_packages() {
    local line alternatives pkg missing=() sudo=()
    ((EUID != 0)) && sudo=(sudo)
    while read -r line; do
        IFS='|' read -ra alternatives <<< "${line// /}"
        for pkg in "${alternatives[@]}"; do
            ondulix_installed "$pkg" && continue 2
        done
        if ((${#alternatives[@]} > 1)); then
            # The first alternative this release offers.
            [[ -n $ondulix_apt_updated ]] || { "${sudo[@]}" apt-get update -qq; ondulix_apt_updated=1; }
            for pkg in "${alternatives[@]}"; do
                [[ -n $(apt-cache policy "$pkg" 2>/dev/null | awk '/Candidate:/ && $2 != "(none)"') ]] && break
            done
        fi
        missing+=("$pkg")
    done < <(ondulix_package_lines "$@")
    ((${#missing[@]} == 0)) && return 0

    echo "Installing: ${missing[*]}"
    [[ -n $ondulix_apt_updated ]] || { "${sudo[@]}" apt-get update -qq; ondulix_apt_updated=1; }
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Configure and build everything, or only the given targets (--target NAME).
ondulix_build() {
    cmake -S "$ONDULIX_ROOT" -B "$ONDULIX_BUILD" -DCMAKE_BUILD_TYPE=Release
    cmake --build "$ONDULIX_BUILD" --parallel "$(nproc)" "$@"
}
