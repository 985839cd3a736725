#!/usr/bin/env bash
# The window under a dark desktop theme: Qt's GTK platform theme (as on a
# GNOME desktop) with GTK's dark Adwaita hands the application a dark palette.
# The window keeps its own colours: its picture equals the one under the
# default theme, pixel for pixel, with the info panel closed, and again with
# a check box ticked and focused from the keyboard.
# usage: e2e_theme.sh PROGRAM E2E_TOOL
set -euo pipefail

program=$1
tool=$2
source "$(dirname "$0")/../xvfb.sh"

plugin=$(find /usr/lib -path '*/qt6/plugins/platformthemes/libqgtk3.so' -print -quit)
[[ -n $plugin ]] || fail "Qt's GTK platform theme is not installed (Debian package: qt6-gtk-platformtheme)"

start_xvfb 1280x1024 || fail "no X server"
german_locale

tool() { LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen "$tool" "$@"; }
tool_x() { LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb "$tool" "$@"; }
tool expected "$work/start.png" 50 500 slit
tool expected "$work/both.png" 50 500 slit circle slit

# Once the window's chart equals $1: the window's picture in $2.
chart_is() {
    tool_x grab "$work/chart.png" $((X + 8)) $((Y + 8)) 640 680 && tool compare "$work/chart.png" "$1"
}
shot() {
    wait_for 10 chart_is "$1" || fail "$3: the chart did not appear"
    tool_x grab "$2" "$X" "$Y" "$WIDTH" "$HEIGHT"
}

# Runs the program with the environment given, closes the info panel, ticks
# "Kreisblende" from the keyboard; pictures in $1-closed.png, $1-ticked.png.
session() {
    local name=$1
    shift
    env -u LC_ALL LANG=de_DE.UTF-8 QT_QPA_PLATFORM=xcb "$@" "$program" > "$work/app.log" 2>&1 &
    app_pid=$!
    expect_window 20
    wid=$(xdotool search --onlyvisible --name '^Ondulix$' | head -n 1)
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    # Keys go to the window under the pointer: over the window's background.
    xdotool mousemove --window "$wid" 652 300
    xdotool key space
    shot "$work/start.png" "$work/$name-closed.png" "$name: closing the info panel"
    local keys
    keys=$(tab_keys ScrollBar1 CheckBox2)
    xdotool key $keys space
    shot "$work/both.png" "$work/$name-ticked.png" "$name: ticking Kreisblende"
    kill "$app_pid"
    wait "$app_pid" 2> /dev/null || true
    app_pid=
}

session default env
session dark env QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark
for state in closed ticked; do
    tool compare "$work/dark-$state.png" "$work/default-$state.png" ||
        fail "under the dark theme the window differs ($state)"
done
echo "1 passed, 0 failed"
