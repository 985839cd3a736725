#!/usr/bin/env bash
# Install what is missing, build, and run every test: once in the release
# build, once more in a build with AddressSanitizer, UndefinedBehaviorSanitizer
# and LeakSanitizer, where any report fails the run. On Debian 13 the web
# edition is built and tested in between (node and Chromium).
set -euo pipefail
source "$(dirname "$0")/setup.sh"
ondulix_install_packages build test

ondulix_build
(cd "$ONDULIX_BUILD" && ctest --output-on-failure --timeout 600)

# The web edition builds with Debian 13's emscripten.
if ondulix_on_debian 13; then
    echo "=== the web edition"
    "$ONDULIX_ROOT/scripts/web.sh" build
    "$ONDULIX_ROOT/tests/web/run.sh" "$ONDULIX_BUILD"
else
    echo "=== the web edition's tests run on Debian 13 (scripts/fresh-debian.sh trixie scripts/test.sh)"
fi

# The worksheets as the release makes them (Debian 13's pandoc), twice: the
# same bytes both times.
if ondulix_on_debian 13; then
    echo "=== the worksheets, made twice"
    "$ONDULIX_ROOT/scripts/worksheets.sh" "$ONDULIX_BUILD/worksheets-1"
    "$ONDULIX_ROOT/scripts/worksheets.sh" "$ONDULIX_BUILD/worksheets-2"
    for made in "$ONDULIX_BUILD"/worksheets-1/*; do
        cmp "$made" "$ONDULIX_BUILD/worksheets-2/${made##*/}"
    done
    echo "the same bytes: $(cd "$ONDULIX_BUILD/worksheets-1" && echo *)"
fi

echo "=== the same tests under the sanitizers"
sanitized=${ONDULIX_BUILD}-sanitize
cmake -S "$ONDULIX_ROOT" -B "$sanitized" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DONDULIX_SANITIZE=ON \
    -DONDULIX_BUILD_BENCH=OFF
cmake --build "$sanitized" --parallel "$(nproc)"
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$ONDULIX_ROOT/tests/lsan.supp:print_suppressions=0
(cd "$sanitized" && ctest --output-on-failure --timeout 900)
