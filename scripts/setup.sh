#!/usr/bin/env bash
# Shared set-up of run.sh and test.sh: install the Debian packages that are
# missing, then configure and build in build/. Sourced, not run.

ONDULIX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ONDULIX_BUILD=${ONDULIX_BUILD:-$ONDULIX_ROOT/build}

ondulix_install_packages() {
    local missing=() pkg
    while read -r pkg; do
        [[ -z $pkg || $pkg == \#* ]] && continue
        if [[ $(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null) != "install ok installed" ]]; then
            missing+=("$pkg")
        fi
    done < "$ONDULIX_ROOT/scripts/packages.txt"
    ((${#missing[@]} == 0)) && return 0

    local sudo=()
    ((EUID != 0)) && sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

ondulix_build() {
    cmake -S "$ONDULIX_ROOT" -B "$ONDULIX_BUILD" -DCMAKE_BUILD_TYPE=Release "$@"
    cmake --build "$ONDULIX_BUILD" --parallel "$(nproc)"
}
