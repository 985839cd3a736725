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

# Install what the given parts list and this machine lacks. A line is met
# when one of its packages ("a | b") is installed: what is installed is
# asked of dpkg once, which is quick, so that a machine that has it all
# starts at once. The lines not met go to apt-get satisfy, which reads them
# as Debian's own dependencies: of "a | b" the first the release offers.
# The package lists are updated once per script, before the first package
# it installs.
ondulix_apt_updated=
ondulix_install_packages() {
    local lines line status pkg alternatives listed unmet=() sudo=()
    local -A installed=()
    ((EUID != 0)) && sudo=(sudo)
    lines=$(ondulix_package_lines "$@") || { echo "setup.sh: cannot read scripts/packages.txt" >&2; return 1; }
    listed=$(dpkg-query -W -f='${db:Status-Status} ${Package}\n') ||
        { echo "setup.sh: dpkg-query cannot list the installed packages" >&2; return 1; }
    while read -r status pkg; do
        [[ $status == installed ]] && installed[$pkg]=1
    done <<< "$listed"
    while read -r line; do
        [[ -n $line ]] || continue
        IFS='|' read -ra alternatives <<< "${line// /}"
        for pkg in "${alternatives[@]}"; do
            [[ -n ${installed[$pkg]:-} ]] && continue 2
        done
        unmet+=("$line")
    done <<< "$lines"
    ((${#unmet[@]} == 0)) && return 0

    printf -v listed '%s, ' "${unmet[@]}"
    echo "Installing: ${listed%, }"
    if [[ -z $ondulix_apt_updated ]]; then
        "${sudo[@]}" apt-get update -qq || { echo "setup.sh: apt-get update failed" >&2; return 1; }
        ondulix_apt_updated=1
    fi
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get satisfy -y -qq --no-install-recommends "${unmet[@]}" ||
        { echo "setup.sh: apt-get satisfy could not install: ${unmet[*]}" >&2; return 1; }
}

# Configure and build everything, or only the given targets (--target NAME).
ondulix_build() {
    cmake -S "$ONDULIX_ROOT" -B "$ONDULIX_BUILD" -DCMAKE_BUILD_TYPE=Release
    cmake --build "$ONDULIX_BUILD" --parallel "$(nproc)" "$@"
}
