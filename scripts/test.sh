#!/usr/bin/env bash
# Install what is missing, build, and run every test: once in the release
# build, once more in a build with AddressSanitizer, UndefinedBehaviorSanitizer
# and LeakSanitizer, where any report fails the run. On Debian 13 also the
# web edition (its tests under node and in three browsers) and the
# worksheets, made twice and read. Each step says its time ("=== Debian 13: STEP: 12 s").
set -euo pipefail
source "$(dirname "$0")/setup.sh"
web=
ondulix_on_debian 13 && web=1

# The web edition is built in the background from the start, beside the
# desktop's builds and tests: Qt for WebAssembly first, when the cache lacks
# it, then the program and its site. Its tests wait for it. It is the
# longest path of the run, and runs in a session of its own: where the
# kernel groups processes by session (autogroups, Debian's default and CI's
# machine), it gets as large a share of the processors as the rest of this
# script. No nice level orders it: there the kernel weighs a nice level
# only against the processes of the same session (two busy loops on one
# processor, one at nice 10: in one session it gets a tenth of the time, in
# a session of its own no less than the other). However the script ends,
# the build ends with it.
web_pid=
web_log=$(mktemp)
finish() {
    ondulix_step_failed
    if [[ -n $web_pid ]]; then
        kill -TERM -- "-$web_pid" 2> /dev/null || kill -TERM "$web_pid" 2> /dev/null || true
        wait "$web_pid" 2> /dev/null || true
    fi
    rm -f "$web_log"
}
trap finish EXIT

# The packages the tests need, in one apt transaction after one update of
# the lists; on Debian 13 in two: the web edition's build packages first, so
# that its build starts while the rest is downloaded and installed.
if [[ -n $web ]]; then
    ondulix_step "the packages installed (the web edition's build)"
    ondulix_install_packages web
    ondulix_step_done
    setsid "$ONDULIX_ROOT/scripts/web.sh" build > "$web_log" 2>&1 &
    web_pid=$!
fi
ondulix_step "the packages installed"
if [[ -n $web ]]; then
    ondulix_install_packages build test webtest docs
else
    ondulix_install_packages build test
fi
ondulix_step_done

# In CI's roots the compilers run through the machine's compiler cache
# (CCACHE_DIR, set by fresh-debian.sh); its figures for this run follow the
# builds.
launcher=()
if [[ -n ${CI:-} && -n ${CCACHE_DIR:-} ]]; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    ccache --zero-stats > /dev/null
fi

# (The builds and the tests take turns in this session: a nice level would
# order them against nothing.)
ondulix_step "the build (release)"
cmake -S "$ONDULIX_ROOT" -B "$ONDULIX_BUILD" -DCMAKE_BUILD_TYPE=Release "${launcher[@]}"
cmake --build "$ONDULIX_BUILD" --parallel "$(nproc)"
ondulix_step "the tests (release)"
(cd "$ONDULIX_BUILD" && ctest --output-on-failure --timeout 600 --parallel "$(nproc)")

ondulix_step "the build (sanitizers)"
sanitized=${ONDULIX_BUILD}-sanitize
cmake -S "$ONDULIX_ROOT" -B "$sanitized" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DONDULIX_SANITIZE=ON \
    -DONDULIX_BUILD_BENCH=OFF "${launcher[@]}"
cmake --build "$sanitized" --parallel "$(nproc)"
((${#launcher[@]} == 0)) || ccache --show-stats
ondulix_step "the tests (sanitizers)"
(
    export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=0
    export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
    export LSAN_OPTIONS=suppressions=$ONDULIX_ROOT/tests/lsan.supp:print_suppressions=0
    cd "$sanitized" && ctest --output-on-failure --timeout 900 --parallel "$(nproc)"
)
ondulix_step_done

# The web edition builds with Debian 13's emscripten.
if [[ -z $web ]]; then
    echo "=== the web edition's tests and the worksheets run on Debian 13 (scripts/fresh-debian.sh trixie scripts/test.sh)"
    exit 0
fi
ondulix_step "waiting for the web edition's build"
status=0
wait "$web_pid" || status=$?
web_pid=
cat "$web_log" >&2
((status == 0)) || { echo "test.sh: the web edition could not be built" >&2; exit 1; }
ondulix_step_done
"$ONDULIX_ROOT/tests/web/run.sh" "$ONDULIX_BUILD"

# The worksheets as the release makes them (Debian 13's pandoc), twice at
# once from the same build: the same bytes both times.
ondulix_step "the worksheets, made twice"
for run in 1 2; do
    ONDULIX_BUILT=1 "$ONDULIX_ROOT/scripts/worksheets.sh" "$ONDULIX_BUILD/worksheets-$run" &
done
status=0
for run in 1 2; do wait -n || status=$?; done
((status == 0)) || exit "$status"
for made in "$ONDULIX_BUILD"/worksheets-1/*; do
    cmp "$made" "$ONDULIX_BUILD/worksheets-2/${made##*/}"
done
echo "the same bytes: $(cd "$ONDULIX_BUILD/worksheets-1" && echo *)"
# The ODT and DOCX as a word processor reads them (A4, the tables' lines and
# rows, the page breaks, the pictures' size, the lists' labels and the
# footer), and in all three formats no line break inside a formula or a unit.
ondulix_step "the worksheets' formats"
python3 "$ONDULIX_ROOT/tests/worksheets_formats.py" "$ONDULIX_BUILD/worksheets-1"
ondulix_step_done
