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

ondulix_installed() {
    [[ $(dpkg-query -W -f='${Status}' "$1" 2>/dev/null) == "install ok installed" ]]
}

# Install what the given parts list and this machine lacks.
ondulix_install_packages() {
    local line alternatives pkg missing=() sudo=() updated=
    ((EUID != 0)) && sudo=(sudo)
    while read -r line; do
        IFS='|' read -ra alternatives <<< "${line// /}"
        for pkg in "${alternatives[@]}"; do
            ondulix_installed "$pkg" && continue 2
        done
        if ((${#alternatives[@]} > 1)); then
            # The first alternative this release offers.
            [[ -n $updated ]] || { "${sudo[@]}" apt-get update -qq; updated=1; }
            for pkg in "${alternatives[@]}"; do
                [[ -n $(apt-cache policy "$pkg" 2>/dev/null | awk '/Candidate:/ && $2 != "(none)"') ]] && break
            done
        fi
        missing+=("$pkg")
    done < <(ondulix_package_lines "$@")
    ((${#missing[@]} == 0)) && return 0

    echo "Installing: ${missing[*]}"
    [[ -n $updated ]] || "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Configure and build everything, or only the given targets (--target NAME).
ondulix_build() {
    cmake -S "$ONDULIX_ROOT" -B "$ONDULIX_BUILD" -DCMAKE_BUILD_TYPE=Release
    cmake --build "$ONDULIX_BUILD" --parallel "$(nproc)" "$@"
}
