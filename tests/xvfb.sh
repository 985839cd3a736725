# Sourced by the scripts that need a real X server: starts a private Xvfb on
# the first free display and a scratch folder, and ends both on exit.
# Sets: work (the scratch folder), DISPLAY, XDG_RUNTIME_DIR, xvfb_pid.
# A script may set app_pid to a process that must end with it.

work=$(mktemp -d)
# Under AddressSanitizer: full stacks for allocations, so that the known leak
# of Qt's X11 integration can be suppressed by name (tests/lsan.supp).
[[ -z ${ASAN_OPTIONS:-} ]] || export ASAN_OPTIONS=$ASAN_OPTIONS:fast_unwind_on_malloc=0
xvfb_pid= app_pid=

xvfb_cleanup() {
    [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null || true
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap xvfb_cleanup EXIT

# The Tab keys that take the keyboard from control $1 to control $2, as the
# window's own tab order has them (asked of the script's e2e_tool, through
# its function tool): "Tab Tab Tab" for xdotool key. Take it into a variable
# first (keys=$(tab_keys A B)), so that a failure ends the script.
tab_keys() {
    local presses keys=()
    presses=$(tool tabs "$1" "$2") || fail "Tab does not lead from $1 to $2"
    while ((${#keys[@]} < presses)); do keys+=(Tab); done
    echo "${keys[*]}"
}

# Poll until a command succeeds, for at most $1 seconds.
wait_for() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@" 2>/dev/null; do
        ((SECONDS < deadline)) || return 1
        sleep 0.02
    done
}

# Xvfb picks the display itself (-displayfd): it takes the first number whose
# sockets it can bind, so two scripts, or an X server in another file-system
# view that shares the abstract socket namespace, can never end up on the same
# display. It writes the number once it accepts connections.
# -noreset: by default an X server resets whenever its last client leaves
# (each xdotool poll is a client), and a program connecting during the reset
# is refused ("could not connect to display").
# usage: start_xvfb [WIDTHxHEIGHT], 1280x1024 unless given
start_xvfb() {
    local display_file=$work/display
    Xvfb -displayfd 3 -screen 0 "${1:-1280x1024}x24" -nolisten tcp -noreset 3> "$display_file" > "$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    wait_for 20 grep -q '^[0-9]' "$display_file" || { xvfb_failed "Xvfb did not report a display"; return 1; }
    export DISPLAY=:$(head -n 1 "$display_file") XDG_RUNTIME_DIR=$work/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    wait_for 10 xdotool getmouselocation > /dev/null || { xvfb_failed "Xvfb on $DISPLAY does not answer"; return 1; }
}

xvfb_failed() {
    echo "X SERVER FAILED: $1" >&2
    kill -0 "$xvfb_pid" 2>/dev/null || echo "(Xvfb has ended)" >&2
    tail -n 20 "$work/xvfb.log" >&2
}

# Whether our own Xvfb still runs and answers; when it does not, say so, so
# that a failure of the X server is never taken for one of the program.
xvfb_alive() {
    if ! kill -0 "$xvfb_pid" 2>/dev/null; then
        echo "--- X SERVER FAILED: our Xvfb on $DISPLAY has ended; its output:" >&2
    elif ! xdotool getmouselocation > /dev/null 2>&1; then
        echo "--- X SERVER FAILED: our Xvfb on $DISPLAY runs but does not answer; its output:" >&2
    else
        return 0
    fi
    tail -n 20 "$work/xvfb.log" >&2
    return 1
}

# A test's failure: the message, the program's output, the X server's state.
fail() {
    echo "FAIL: $*" >&2
    if [[ -s $work/app.log ]]; then
        echo "--- the program's output:" >&2
        tail -n 60 "$work/app.log" >&2
    fi
    [[ -z $xvfb_pid ]] || xvfb_alive || true
    exit 1
}

# Make the German locale de_DE.UTF-8 usable. A minimal Debian has none; then
# one is compiled into the scratch folder (LOCPATH, for this script and what
# it starts), and the test stops here if that fails, rather than run in the C
# locale unnoticed.
german_locale() {
    if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
        command -v localedef > /dev/null || fail "no German locale, and no localedef to make one (Debian package: locales)"
        mkdir -p "$work/locale"
        localedef -c -i de_DE -f UTF-8 "$work/locale/de_DE.UTF-8" > "$work/localedef.log" 2>&1 || true
        export LOCPATH=$work/locale
    fi
    local charmap
    charmap=$(LC_ALL=de_DE.UTF-8 locale charmap 2>&1) && [[ $charmap == UTF-8 ]] ||
        { cat "$work/localedef.log" 2>/dev/null >&2; fail "the locale de_DE.UTF-8 is missing ($charmap)"; }
}

# Wait until the program ($app_pid) shows its window, for at most $1 seconds;
# fail at once if it ends before.
expect_window() {
    local deadline=$((SECONDS + $1))
    until xdotool search --onlyvisible --name '^Ondulix$' > /dev/null 2>&1; do
        kill -0 "$app_pid" 2> /dev/null || fail "the program ended before it showed its window"
        ((SECONDS < deadline)) || fail "the program showed no window"
        sleep 0.05
    done
}
