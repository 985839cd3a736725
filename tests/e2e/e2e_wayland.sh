#!/usr/bin/env bash
# End-to-end test under a Wayland compositor: Debian's weston, with its own
# desktop shell, runs as a window on a private X server (its X11 backend), so
# that xdotool's keys reach it as a real keyboard. The program runs on Qt's
# native Wayland platform, with no X server to fall back to; its clipboard is
# read with wl-paste, as another Wayland program reads it.
# usage: e2e_wayland.sh PROGRAM E2E_TOOL
set -euo pipefail

program=$1
tool=$2
source "$(dirname "$0")/../xvfb.sh"

start_xvfb 1280x1024 || fail "no X server"
german_locale

# Xvfb has no GPU: weston draws with pixman. No screen blanking, and no
# fading: a picture of the screen shows the windows' own pixels.
cat > "$work/weston.ini" <<'INI'
[shell]
startup-animation=none
animation=none
close-animation=none
focus-animation=none
INI
weston_pid=
weston --config="$work/weston.ini" --backend=x11-backend.so --use-pixman --width=1280 --height=1000 \
    --idle-time=0 --socket=wayland-ondulix > "$work/weston.log" 2>&1 &
weston_pid=$!
trap 'kill "$weston_pid" 2> /dev/null || true; xvfb_cleanup' EXIT
wait_for 30 test -S "$XDG_RUNTIME_DIR/wayland-ondulix" || { cat "$work/weston.log" >&2; fail "weston did not start"; }
weston_window=$(xdotool search --onlyvisible --class weston | head -n 1 || true)
[[ -n $weston_window ]] || { cat "$work/weston.log" >&2; fail "weston's window is not on the X server"; }
# The X server sends keys to the window under the pointer. Weston draws its
# pointer on its screen: away from the chart, over the window's background.
xdotool mousemove --window "$weston_window" 1200 900

# The program's Wayland traffic (client side) tells its app id and when its
# window has the keyboard.
env -u DISPLAY -u LC_ALL LANG=de_DE.UTF-8 LC_NUMERIC=de_DE.UTF-8 QT_QPA_PLATFORM=wayland \
    WAYLAND_DISPLAY=wayland-ondulix WAYLAND_DEBUG=client "$program" > "$work/app.log" 2>&1 &
app_pid=$!
has_keyboard() {
    [[ $(grep -oE 'wl_keyboard[@#][0-9]+\.(enter|leave)\(' "$work/app.log" | tail -n 1) == *enter* ]]
}
wait_for 30 has_keyboard || fail "the program's window did not get the keyboard under weston"
grep -q 'qt.qpa.plugin' "$work/app.log" && fail "Qt could not load its Wayland platform"

# The window names its desktop entry, by which docks find name and icon.
app_id=$(grep -oE 'xdg_toplevel[@#][0-9]+\.set_app_id\("[^"]*"\)' "$work/app.log" | head -n 1 | sed -E 's/.*\("(.*)"\)/\1/')
entry=$(dirname "$0")/../../resources/$app_id.desktop
[[ -n $app_id && -f $entry ]] || fail "the window's app id '$app_id' names no desktop entry of the program"
echo "app id $app_id"

tool() { LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen "$tool" "$@"; }
tool_x() { LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb "$tool" "$@"; }

# The clipboard's picture, once it is there.
clipboard_png() {
    WAYLAND_DISPLAY=wayland-ondulix timeout 10 wl-paste -t image/png > "$work/clip.png" 2> "$work/paste.log" &&
        [[ -s $work/clip.png ]]
}
# Copy from the keyboard (Tab from the aperture bar to "Speichern -->
# Clipboard", then Space, and as many Shift+Tabs back), and compare with $1.
expect_copy() {
    local presses
    presses=$(tool tabs ScrollBar1 Button1) || fail "Tab does not lead from ScrollBar1 to Button1"
    rm -f "$work/clip.png"
    for _ in $(seq "$presses"); do xdotool key Tab; done
    xdotool key space
    local deadline=$((SECONDS + 15))
    until clipboard_png && tool compare "$work/clip.png" "$1" 2> "$work/compare.log"; do
        ((SECONDS < deadline)) || { cat "$work/paste.log" "$work/compare.log" >&2; fail "$2: the copy read with wl-paste"; }
        sleep 0.2
    done
    # The same chart is on weston's screen.
    tool_x grab "$work/screen.png" 0 0 1280 1024
    tool locate "$work/screen.png" "$1" 1280 1024 > /dev/null || fail "$2: the chart is not on weston's screen"
    # wl-paste took the keyboard for a moment, as any program does that
    # reads the clipboard; a click on the window's title bar gives it back.
    if ! has_keyboard; then
        xdotool mousemove --window "$weston_window" 900 46 click 1 mousemove --window "$weston_window" 1200 900
        wait_for 10 has_keyboard || fail "$2: the window did not get the keyboard back"
    fi
    for _ in $(seq "$presses"); do xdotool key shift+Tab; done
}

# 1. Space closes the info panel; the keyboard goes to the aperture bar.
xdotool key space
tool expected "$work/start.png" 50 500 slit
expect_copy "$work/start.png" "start"

# 2. Two arrow keys on the aperture bar: 52 micrometres.
xdotool key Right Right
tool expected "$work/d52.png" 52 500 slit
expect_copy "$work/d52.png" "after two arrow keys"
echo "1 passed, 0 failed"
