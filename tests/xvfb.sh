# Sourced by the scripts that need a real X server: starts a private Xvfb on
# the first free display and a scratch folder, and ends both on exit.
# Sets: work (the scratch folder), DISPLAY, XDG_RUNTIME_DIR, xvfb_pid.
# A script may set app_pid to a process that must end with it.

work=$(mktemp -d)
xvfb_pid= app_pid=

xvfb_cleanup() {
    [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null || true
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap xvfb_cleanup EXIT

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
start_xvfb() {
    local display_file=$work/display
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$display_file" > "$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    wait_for 20 grep -q '^[0-9]' "$display_file" || { xvfb_failed "Xvfb did not report a display"; return 1; }
    export DISPLAY=:$(head -n 1 "$display_file") XDG_RUNTIME_DIR=$work/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    wait_for 10 xdotool getmouselocation > /dev/null || { xvfb_failed "Xvfb on $DISPLAY does not answer"; return 1; }
}

xvfb_failed() {
    echo "$1" >&2
    kill -0 "$xvfb_pid" 2>/dev/null || echo "(Xvfb has ended)" >&2
    tail -n 20 "$work/xvfb.log" >&2
}

# Whether our own Xvfb still runs; a failure message names it when it does not.
xvfb_alive() {
    kill -0 "$xvfb_pid" 2>/dev/null && return 0
    echo "--- Xvfb has ended; its output:" >&2
    tail -n 20 "$work/xvfb.log" >&2
    return 1
}
