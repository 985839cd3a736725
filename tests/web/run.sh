#!/usr/bin/env bash
# The web edition's tests (Debian 13), after scripts/web.sh build:
#  - the model's tests built for WebAssembly, under node;
#  - the traced rows of every aperture and wavelength, browser build against
#    the desktop build;
#  - the site in Debian's Chromium (chromium.mjs), Firefox ESR (firefox.mjs)
#    and WebKitGTK (webkit.mjs).
# usage: tests/web/run.sh DESKTOP_BUILD
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/setup.sh"
desktop=$(cd "$1" && pwd)
web_build=$ONDULIX_ROOT/build-web
ondulix_install_packages webtest
# npm's downloads are kept beside the toolchain's cache, as apt's are.
(cd "$ONDULIX_ROOT" && npm ci --no-audit --no-fund --loglevel=error --prefer-offline \
    --cache "${ONDULIX_WEB_CACHE:-/var/cache/ondulix-web}/npm")

passed=0 failed=0
result() { # $1 name, then the command
    local name=$1
    shift
    if "$@"; then
        echo "PASS $name"
        passed=$((passed + 1))
    else
        echo "FAIL $name"
        failed=$((failed + 1))
    fi
}

echo "=== the model's tests under node"
EMSDK=/usr/share/emscripten cmake --build "$web_build" --target node_programs > /dev/null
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

echo "=== the site in Chromium"
chromium_test() {
    SITE=$web_build/site E2E_TOOL=$desktop/tests/e2e_tool node "$here/chromium.mjs"
}
result "Chromium" chromium_test

echo "=== the site in Firefox ESR"
firefox_test() {
    SITE=$web_build/site E2E_TOOL=$desktop/tests/e2e_tool node "$here/firefox.mjs"
}
result "Firefox" firefox_test

echo "=== the site in WebKit (WebKitGTK)"
webkit_test() {
    SITE=$web_build/site E2E_TOOL=$desktop/tests/e2e_tool node "$here/webkit.mjs"
}
result "WebKit" webkit_test

echo "web: $passed passed, $failed failed"
((failed == 0))
