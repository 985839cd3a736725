#!/usr/bin/env bash
# The web edition: builds Qt for WebAssembly the first time (about 25
# minutes on two cores beside CI's other work, kept in a cache), then the
# program, its site in build-web/site/ and the site in one file,
# build-web/Ondulix.html, and serves the site at http://localhost:8080/.
#
# usage: web.sh          build, then serve
#        web.sh build    only build
#
# Needs Debian 13, whose emscripten builds Qt 6.8. On another release the
# build runs in a fresh Debian 13 root (scripts/fresh-debian.sh, which
# builds what is committed) and the site and Ondulix.html are copied out.
set -euo pipefail
source "$(dirname "$0")/setup.sh"
mode=${1:-serve}
[[ $mode == build || $mode == serve ]] || { echo "usage: $0 [build]" >&2; exit 2; }
web_build=$ONDULIX_ROOT/build-web
site=$web_build/site

if ondulix_on_debian 13; then
    trap ondulix_step_failed EXIT
    ondulix_install_packages web
    mapfile -t prefixes < <("$ONDULIX_ROOT/scripts/wasm-toolchain.sh")
    ((${#prefixes[@]} == 2)) || { echo "web.sh: no Qt for WebAssembly" >&2; exit 1; }
    ondulix_step "the build (web edition)"
    export EMSDK=/usr/share/emscripten
    # A build made with another Qt for WebAssembly (other options or patches)
    # keeps that Qt's paths in its cache: start it afresh.
    if [[ -f $web_build/CMakeCache.txt ]] && grep -E '^Qt6[A-Za-z]*_DIR:PATH=' "$web_build/CMakeCache.txt" |
        grep -qv "=${prefixes[0]}/"; then
        rm -rf "$web_build"
    fi
    # Debian's Qt leaves a static program's plugins out unless asked.
    "${prefixes[0]}/bin/qt-cmake" -S "$ONDULIX_ROOT" -B "$web_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DQT_SKIP_AUTO_PLUGIN_INCLUSION=OFF \
        -DALGLIB_INCLUDE_DIRS="${prefixes[1]}/include" -DALGLIB_LIB="${prefixes[1]}/lib/libalglib.a" > /dev/null
    cmake --build "$web_build" --parallel "$(nproc)"
    ondulix_step_done
    trap - EXIT
else
    echo "=== the web edition builds on Debian 13: in a fresh Debian 13 root"
    out=$(mktemp -d)
    # Stopped (TERM, INT or HUP, also to this script alone), the root is
    # stopped too, and waited for, before its share goes.
    stop_root() {
        trap '' INT TERM HUP
        local pid
        for pid in $(jobs -rp); do kill -TERM "$pid" 2> /dev/null || true; done
        wait || true
        rm -rf "$out"
    }
    trap stop_root EXIT
    trap 'exit 129' HUP
    trap 'exit 130' INT
    trap 'exit 143' TERM
    sudo=()
    ((EUID != 0)) && sudo=(sudo)
    # The copies belong to whoever runs this, so that the folder can go. In
    # the background, so that a signal reaches the trap at once: bash runs a
    # trap only after a foreground command has ended. sudo passes the TERM
    # on to fresh-debian.sh, which ends its root.
    "${sudo[@]}" "$ONDULIX_ROOT/scripts/fresh-debian.sh" --share "$out" trixie \
        "scripts/web.sh build && cp -r build-web/site build-web/Ondulix.html /share/ && chown -R $(id -u):$(id -g) /share" &
    wait "$!"
    rm -rf "$site" "$web_build/Ondulix.html"
    mkdir -p "$web_build"
    cp -r "$out/site" "$site"
    cp "$out/Ondulix.html" "$web_build/Ondulix.html"
    rm -rf "$out"
    trap - EXIT HUP INT TERM
fi
echo "the site: $site"
echo "in one file: $web_build/Ondulix.html"
[[ $mode == build ]] && exit 0

ondulix_install_packages serve
echo "Ondulix im Browser: http://localhost:8080/ (Strg+C beendet den Server)"
exec node "$ONDULIX_ROOT/scripts/serve-site.mjs" "$site" 8080
