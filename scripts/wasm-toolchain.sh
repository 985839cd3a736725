#!/usr/bin/env bash
# Qt and ALGLIB for WebAssembly, built from Debian's own source packages with
# Debian's emscripten, into a cache outside the checkout. Needs Debian 13
# with the [web] packages of packages.txt installed (scripts/web.sh does both).
#
# usage: wasm-toolchain.sh      prints two lines: the Qt prefix and the
#                               ALGLIB prefix, building what is missing
#
# The cache ($ONDULIX_WEB_CACHE, default /var/cache/ondulix-web) keeps one
# folder per Qt version, set of configure options and patches, and one per ALGLIB
# version: a build is made only when its folder is missing (or was left half
# made), and a lock keeps two runs from building at once. Qt takes about
# 25 minutes on two cores beside CI's other work, ALGLIB under a minute.
set -euo pipefail
source "$(dirname "$0")/setup.sh"

cache=${ONDULIX_WEB_CACHE:-/var/cache/ondulix-web}
root=$(cd "$(dirname "$0")/.." && pwd)
export EMSDK=/usr/share/emscripten # Qt's wasm support looks for $EMSDK/.emscripten
jobs=$(nproc)

upstream_version() { # the installed package's version without epoch and Debian parts
    dpkg-query -W -f='${Version}' "$1" | sed -E 's/^[0-9]+://; s/[+~-].*//'
}
log() { echo "wasm-toolchain: $*" >&2; }

# Qt for the browser: static, release, only what a widget program needs.
# OpenGL stays on (the wasm backing store is built only with it); threads
# stay off (a threaded build needs cross-origin isolation headers that a
# plain static server does not send). WebAssembly's own exceptions replace
# emscripten's JavaScript ones, which route every call that may unwind
# through JavaScript; the program and ALGLIB are built with the same
# (-fwasm-exceptions), as every object of one program must be.
# The widgets the window does not use are left out (main window, docks, tool
# and tab bars, spin boxes, text edits, dialogs and the like), and so are the
# MIME database, processes, PDF and movies. What it uses stays: the line
# edit with its context menu, style sheets, the Fusion style, rich text,
# translations, accessibility, testlib (the node tests), OpenGL. Item views
# stay too: Qt 6.8's style sheet style uses their style option without
# asking for the feature, and does not compile without it. A unity build
# (precompiled headers are on by default) saves the compiler parsing the
# same headers again for each file.
qt_options=(
    -platform wasm-emscripten -static -release -optimize-size -feature-wasm-exceptions
    -nomake examples -nomake tests -no-warnings-are-errors
    -no-feature-network -no-feature-sql -no-feature-dbus -no-feature-printsupport
    -no-feature-concurrent -no-feature-xml -no-feature-completer
    -no-feature-filedialog -no-feature-colordialog -no-feature-fontdialog
    -no-feature-wizard -no-feature-mdiarea -no-feature-calendarwidget
    -no-feature-jpeg -no-feature-gif -no-feature-ico
    -no-feature-graphicsview -no-feature-textmarkdownreader -no-feature-textmarkdownwriter -no-feature-textodfwriter
    -no-feature-mainwindow -no-feature-dockwidget -no-feature-toolbar -no-feature-menubar
    -no-feature-tabbar -no-feature-tabwidget -no-feature-spinbox -no-feature-textedit -no-feature-dialog
    -no-feature-splitter -no-feature-toolbox -no-feature-statusbar -no-feature-progressbar -no-feature-lcdnumber
    -no-feature-dial -no-feature-keysequenceedit -no-feature-splashscreen -no-feature-sizegrip
    -no-feature-commandlinkbutton -no-feature-mimetype -no-feature-process -no-feature-undocommand
    -no-feature-pdf -no-feature-movie
    -unity-build
)
qt_version=$(upstream_version qt6-base-dev)
# The fonts the wasm platform bundles are left out: the program brings its
# own (Liberation), and the two faces would add half a megabyte to the site.
# Each patch says at its head what it does, for which Qt and why.
# web/qt-wasm-accessibility.patch gives the page's mirror of the accessible
# tree what a screen reader needs of the program: names for check boxes and
# scroll bars, scroll bars' values with their units, check boxes' state, and
# read-only text that follows its value.
accessibility_patch=$root/web/qt-wasm-accessibility.patch
# web/qt-wasm-compositor.patch puts on the page's canvas only what changed
# in the window since the last frame, not the whole window at every frame.
compositor_patch=$root/web/qt-wasm-compositor.patch
# web/qt-wasm-pinch-zoom.patch leaves a two-finger pinch to the browser,
# which zooms the page, and every one-finger touch to the program.
pinch_patch=$root/web/qt-wasm-pinch-zoom.patch
# web/qt-wasm-fractional-scale.patch (after the compositor's) puts a scaled
# window's changes on the canvas whole, to their last device pixel.
scale_patch=$root/web/qt-wasm-fractional-scale.patch
# web/qt-wasm-canvas-tiles.patch (after those two) draws the window on tiles,
# so that the browser takes only the tiles a frame changed.
tiles_patch=$root/web/qt-wasm-canvas-tiles.patch
qt_patches=(no-bundled-fonts "$(sha256sum < "$accessibility_patch")" "$(sha256sum < "$compositor_patch")"
    "$(sha256sum < "$pinch_patch")" "$(sha256sum < "$scale_patch")" "$(sha256sum < "$tiles_patch")")
# The compiler is part of every key: objects of another emscripten may not
# link with the program (its system libraries and ABI change between versions).
emscripten_version=$(dpkg-query -W -f='${Version}' emscripten)
qt_key=$(printf '%s\n' "$qt_version" "$emscripten_version" "${qt_options[@]}" "${qt_patches[@]}" | sha256sum | cut -c1-10)
qt_prefix=$cache/qt-$qt_version-wasm-$qt_key

alglib_version=$(upstream_version libalglib-dev)
alglib_flags=(-O2 -fwasm-exceptions)
alglib_prefix=$cache/alglib-$alglib_version-wasm-$(printf '%s\n' "$emscripten_version" "${alglib_flags[@]}" | sha256sum | cut -c1-6)

# Download a source package's upstream tarball into $1, checked against the
# archive's checksum, with a private apt set-up: the machine's own mirrors
# with their deb-src lines, leaving the system's sources untouched. Only the
# upstream tarball is taken: Debian's patches adapt the package to Debian's
# file system, not to the browser (and a mirror may lack the .dsc).
# The apt set-up is one for the run, so that the source indexes are
# downloaded once for both packages.
sources=$(mktemp -d)
trap 'rm -rf "$sources"' EXIT
fetch_orig() { # $1 folder, $2 source package, $3 version
    local dir=$1 apt=$sources
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial"
    {
        grep -hE '^\s*deb\s' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2> /dev/null || true
        awk '/^URIs:/ {u=$2} /^Suites:/ {s=""; for (i = 2; i <= NF; i++) s = s " " $i}
             /^Components:/ {c=""; for (i = 2; i <= NF; i++) c = c " " $i}
             /^$/ {if (u != "") for (n = split(s, a, " "); n > 0; n--) print "deb", u, a[n], c; u=""}
             END {if (u != "") for (n = split(s, a, " "); n > 0; n--) print "deb", u, a[n], c}' \
            /etc/apt/sources.list.d/*.sources 2> /dev/null || true
    } | sed -E 's/^\s*deb\s/deb-src /' > "$apt/sources.list"
    local opts=(-o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
        -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o APT::Sandbox::User=root)
    [[ -f $apt/updated ]] || { apt-get "${opts[@]}" update -qq && touch "$apt/updated"; }
    local uri name size hash
    read -r uri name size hash < <(apt-get "${opts[@]}" source --print-uris -qq "$2=$3" | grep "\.orig\.tar\." | tr -d "'")
    [[ -n $uri ]] || { log "no upstream tarball of $2 $3 in the archive"; return 1; }
    /usr/lib/apt/apt-helper -o APT::Sandbox::User=root download-file "$uri" "$dir/$name" "$hash" > /dev/null
}

build_qt() {
    local work=$1 version
    version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
    log "building Qt $qt_version for WebAssembly into $qt_prefix (about 25 minutes)"
    fetch_orig "$work" qt6-base "$version"
    mkdir -p "$work/src" "$work/build"
    tar -C "$work/src" --strip-components=1 -xf "$work"/qt6-base_*.orig.tar.*
    sed -i -e '/^set(wasmfonts_resource_files/,/^)/d' \
        -e '/^qt_internal_add_resource(QWasmIntegrationPlugin "wasmfonts"/,/^)/d' \
        "$work/src/src/plugins/platforms/wasm/CMakeLists.txt"
    # Strictly: every hunk where its context stands, unchanged (no fuzz), or
    # the build stops. A Qt update that moved the code must be met by a new
    # patch, not by a hunk that lands somewhere else.
    local p
    for p in "$accessibility_patch" "$compositor_patch" "$pinch_patch" "$scale_patch" "$tiles_patch"; do
        patch -d "$work/src" -p1 --fuzz=0 --forward --batch --quiet < "$p" ||
            { log "$(basename "$p") does not apply to Qt $qt_version"; return 1; }
    done
    # Debian's host Qt of the same version provides the tools (moc, rcc, uic).
    (cd "$work/build" && "$work/src/configure" -prefix "$qt_prefix" -qt-host-path /usr \
        "${qt_options[@]}" -- -G Ninja \
        -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake") > "$work/configure.log" 2>&1 ||
        { tail -n 40 "$work/configure.log" >&2; return 1; }
    cmake --build "$work/build" --parallel "$jobs" > "$work/build.log" 2>&1 ||
        { grep -E -B2 -A12 'FAILED|error:' "$work/build.log" | head -n 80 >&2; return 1; }
    cmake --install "$work/build" > /dev/null
}

# ALGLIB's Bessel function and what it rests on, the version the desktop links.
build_alglib() {
    local work=$1 version src
    version=$(dpkg-query -W -f='${Version}' libalglib-dev)
    log "building ALGLIB $alglib_version for WebAssembly into $alglib_prefix"
    fetch_orig "$work" alglib "$version"
    mkdir -p "$work/src"
    tar -C "$work/src" -xf "$work"/alglib_*.orig.tar.*
    src=$(dirname "$(find "$work/src" -name specialfunctions.cpp | head -n 1)")
    mkdir -p "$alglib_prefix/include" "$alglib_prefix/lib"
    local objects=() unit
    for unit in ap alglibinternal alglibmisc specialfunctions; do
        em++ "${alglib_flags[@]}" -DAE_CPU=0 -c "$src/$unit.cpp" -o "$work/$unit.o"
        objects+=("$work/$unit.o")
    done
    emar rcs "$alglib_prefix/lib/libalglib.a" "${objects[@]}"
    cp "$src"/*.h "$alglib_prefix/include/"
}

# Build $2 into $1 (a cache folder) unless it is complete; one build at a
# time. Says the step's time, or that the cache had it, as a step line.
cached() { # $1 prefix, $2 function, $3 the step's name
    if [[ -f $1/.complete ]]; then
        echo "=== $(ondulix_release): $3: from the cache" >&2
        return 0
    fi
    local started=$SECONDS
    mkdir -p "$cache"
    (
        flock 9
        [[ -f $1/.complete ]] && exit 0
        # Work folders are made only here, under the lock: any there now is
        # what a build killed outright (SIGKILL, as a fresh root's end)
        # left behind.
        rm -rf "$1" "$cache"/work.*
        work=$(mktemp -d "$cache/work.XXXXXX")
        trap 'rm -rf "$work"' EXIT
        "$2" "$work"
        touch "$1/.complete"
    ) 9> "$cache/build.lock"
    echo "=== $(ondulix_release): $3: $((SECONDS - started)) s" >&2
}

cached "$alglib_prefix" build_alglib "ALGLIB for WebAssembly"
cached "$qt_prefix" build_qt "Qt for WebAssembly"
echo "$qt_prefix"
echo "$alglib_prefix"
