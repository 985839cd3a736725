#!/usr/bin/env bash
# The web edition's tests (Debian 13), after scripts/web.sh build:
#  - the model's tests built for WebAssembly, under node;
#  - the traced rows of every aperture and wavelength, browser build against
#    the desktop build;
#  - web/make-site.cmake on a stand-in program (make-site.mjs);
#  - the package for learning platforms: its manifest and files (package.mjs);
#  - the site, and Ondulix.html opened from disk, in Debian's Chromium
#    (chromium.mjs), Firefox ESR (firefox.mjs) and WebKitGTK (webkit.mjs),
#    and the package on an imitated learning platform (platform.mjs);
#  - phones, tablets, a laptop, a whiteboard and platforms' frames, by finger,
#    in Chromium (touch.mjs); the iPads' screens in WebKitGTK too (webkit.mjs).
# usage: tests/web/run.sh DESKTOP_BUILD
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/setup.sh"
desktop=$(cd "$1" && pwd)
# The desktop build's helper, which every browser test's library asks for
# the window's places as it loads.
export E2E_TOOL=$desktop/tests/e2e_tool
web_build=$ONDULIX_ROOT/build-web
ondulix_install_packages webtest
# npm's downloads are kept beside the toolchain's cache, as apt's are.
started=$SECONDS
(cd "$ONDULIX_ROOT" && npm ci --no-audit --no-fund --loglevel=error --prefer-offline \
    --cache "${ONDULIX_WEB_CACHE:-/var/cache/ondulix-web}/npm")
echo "=== $(ondulix_release): the browser tests' npm packages: $((SECONDS - started)) s"

# Each check says whether it passed, and its time as a step line.
passed=0 failed=0
result() { # $1 name, then the command
    local name=$1 started=$SECONDS
    shift
    if "$@"; then
        echo "PASS $name"
        echo "=== $(ondulix_release): $name: $((SECONDS - started)) s"
        passed=$((passed + 1))
    else
        echo "FAIL $name"
        echo "=== $(ondulix_release): $name: FAILED after $((SECONDS - started)) s"
        failed=$((failed + 1))
    fi
}

echo "=== the model's tests under node"
started=$SECONDS
EMSDK=/usr/share/emscripten cmake --build "$web_build" --target node_programs > /dev/null
echo "=== $(ondulix_release): the build (the model's tests for node): $((SECONDS - started)) s"
for test in tst_intensity tst_mapping tst_tracer tst_numberformat; do
    result "$test under node" node "$web_build/node/$test.js" -silent
done

echo "=== the traced rows of every aperture and wavelength, browser build against desktop build"
rows=$(mktemp -d)
trap 'rm -rf "$rows"' EXIT
same_rows() {
    "$desktop/tests/curve_rows" > "$rows/desktop.txt"
    node "$web_build/node/curve_rows.js" > "$rows/web.txt"
    echo "$(grep -vc '^exact' "$rows/desktop.txt") pairs, $(grep -c '^exact' "$rows/desktop.txt") of them also exactly"
    diff "$rows/desktop.txt" "$rows/web.txt" | head -n 10
    cmp -s "$rows/desktop.txt" "$rows/web.txt"
}
result "the same rows in both builds" same_rows

echo "=== the site's make script on a stand-in program"
result "make-site.cmake: version, inline guard, texts" node "$here/make-site.mjs"

echo "=== the package for learning platforms: its manifest against the SCORM 1.2 schemas, its files"
package=$(echo "$web_build"/ondulix-lernpaket-*.zip)
[[ -f $package ]] || { echo "run.sh: no package for learning platforms in $web_build" >&2; exit 1; }
result "the package's manifest and files" env PACKAGE="$package" node "$here/package.mjs"

# The site and Ondulix.html in each engine, one engine at a time, and
# never beside another test that needs a quiet machine (tests/quiet.sh).
# The lock is not handed on to the browsers.
quiet_lock=${ONDULIX_QUIET_LOCK:-${TMPDIR:-/tmp}/ondulix-quiet.lock}
quietly() { (flock 9 && "$@" 9>&-) 9>> "$quiet_lock"; }
# As root, each test runs in a
# mount namespace of its own, where its copy of Ondulix.html lies in a
# read-only mount. (In a chroot, such as CI's fresh roots, / is no mount
# whose propagation could be changed: there the namespace keeps what the
# root's own namespace has.)
browser_test() { # $1 the test's script
    local private=() propagation=private
    if ((EUID == 0)); then
        unshare --mount --propagation private true 2> /dev/null || propagation=unchanged
        unshare --mount --propagation "$propagation" true ||
            { echo "unshare: no mount namespace for the read-only folder" >&2; return 1; }
        private=(unshare --mount --propagation "$propagation" env PRIVATE_MOUNTS=1)
    fi
    SITE=$web_build/site SINGLE=$web_build/Ondulix.html PACKAGE=$package E2E_TOOL=$desktop/tests/e2e_tool \
        "${private[@]}" node "$here/$1"
}
echo "=== the site and Ondulix.html in Chromium"
result "Chromium" quietly browser_test chromium.mjs
echo "=== screens of every size, and touch, in Chromium"
result "Chromium: screens and touch" quietly browser_test touch.mjs
echo "=== the site and Ondulix.html in Firefox ESR"
result "Firefox" quietly browser_test firefox.mjs
echo "=== the site and Ondulix.html in WebKit (WebKitGTK)"
result "WebKit" quietly browser_test webkit.mjs

echo "web: $passed passed, $failed failed"
((failed == 0))
