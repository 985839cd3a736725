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

start_xvfb() {
    local n display=
    for n in $(seq 91 250); do
        if [[ ! -e /tmp/.X$n-lock && ! -e /tmp/.X11-unix/X$n ]]; then
            display=:$n
            break
        fi
    done
    [[ -n $display ]] || { echo "no free X display" >&2; return 1; }
    Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    export DISPLAY=$display XDG_RUNTIME_DIR=$work/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    wait_for 10 xdotool getmouselocation > /dev/null || { echo "Xvfb did not start" >&2; return 1; }
}
