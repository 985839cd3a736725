#!/usr/bin/env bash
# End-to-end test under a real window manager (openbox) on a small screen,
# as on a classroom projector: the window opens maximised, restores to its
# frame of 1010 x 1000, and in a window smaller than its layout the contents
# scroll, while the clipboard keeps getting exactly what the chart shows.
# usage: e2e_wm.sh PROGRAM E2E_TOOL
set -euo pipefail

program=$1
tool=$2
source "$(dirname "$0")/../xvfb.sh"
wm_pid=
trap 'kill $wm_pid 2>/dev/null || true; xvfb_cleanup' EXIT

start_xvfb 1024x768 || fail "no X server"
tool() { LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen "$tool" "$@"; }
tool_x() { LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb "$tool" "$@"; }

openbox --sm-disable > "$work/wm.log" 2>&1 &
wm_pid=$!
wait_for 20 wmctrl -m > /dev/null || { cat "$work/wm.log" >&2; fail "the window manager did not start"; }

LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb "$program" > "$work/app.log" 2>&1 &
app_pid=$!
find_window() { xdotool search --onlyvisible --name '^Ondulix$' | head -n 1; }
wait_for 20 find_window > /dev/null || fail "the window did not appear"
wid=$(find_window)

states() { xprop -id "$wid" _NET_WM_STATE; }
maximised() { states | grep -q _NET_WM_STATE_MAXIMIZED_VERT && states | grep -q _NET_WM_STATE_MAXIMIZED_HORZ; }
# The client area: x y width height, on the screen.
client() {
    xwininfo -id "$wid" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /^ *Width/ {w=$NF} /^ *Height/ {h=$NF} END {print x, y, w, h}'
}
# The frame, from the client area and the window manager's frame extents.
frame() {
    local x y w h l r t b
    read -r x y w h < <(client)
    IFS=', ' read -r l r t b < <(xprop -id "$wid" _NET_FRAME_EXTENTS | sed 's/.*= //')
    echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}
frame_is() { [[ $(frame) == "$1" ]]; }

# 1. Opened maximised, its frame filling the screen.
wait_for 10 maximised || fail "the window did not open maximised: $(states)"
wait_for 10 frame_is "0 0 1024 768" || fail "the maximised frame is $(frame), not the whole screen"
echo "maximised: frame $(frame)"

# 2. Restored: the frame, not the client area, is 1010 x 1000 at (170, 195).
wmctrl -i -r "$wid" -b remove,maximized_vert,maximized_horz
wait_for 10 frame_is "170 195 1010 1000" || fail "the restored frame is $(frame), expected 170 195 1010 1000 (client $(client), extents $(xprop -id $wid _NET_FRAME_EXTENTS))"
echo "restored: frame $(frame)"

# 3. A window of 900 x 640, smaller than the layout: the contents scroll.
wmctrl -i -r "$wid" -e 0,20,20,900,640
wait_for 10 bash -c "xwininfo -id $wid | grep -q 'Width: 900'" || fail "the window was not resized: $(client)"
read -r X Y W H < <(client)
echo "small window: client $X $Y $W $H"

# The info panel's button has the keyboard: Enter closes it, and the aperture
# bar has it then; Tab reaches "Kreisblende", Space ticks it: black now lies
# on top where the curves cross.
xdotool windowactivate --sync "$wid" 2> /dev/null || true
keys=$(tab_keys ScrollBar1 CheckBox2)
xdotool key --window "$wid" Return $keys space

# Where the chart stands in the client area (its contents may be scrolled),
# found by its pixels. The viewport ends where the window's scroll bars begin.
view_w=$((W - 20)) view_h=$((H - 20))
tool expected "$work/black-on-top.png" 50 500 slit circle slit
locate() { tool_x grab "$work/screen.png" "$X" "$Y" "$W" "$H" && tool locate "$work/screen.png" "$1" $view_w $view_h; }
wait_for 10 locate "$work/black-on-top.png" > "$work/at" ||
    { cp "$work/screen.png" /tmp/ondulix-wm-screen.png 2> /dev/null || true; fail "the chart does not show both curves, black on top"; }
echo "chart at $(cat "$work/at") in the client area"

# 4. Scroll the contents right and back, then down and back, with the wheel
# over the chart (buttons 6 and 7 scroll sideways, 4 and 5 up and down).
xdotool mousemove --window "$wid" 300 300
for button in 7 6 5 4; do
    xdotool click --repeat 20 --delay 10 $button
done

# 5. "Speichern --> Clipboard" by the keyboard (Tab from "Kreisblende"): the
# copy is what the screen shows, pixel for pixel, wherever the chart is in
# sight; the parts scrolled into view were drawn afresh, red on top.
keys=$(tab_keys CheckBox2 Button1)
xdotool key --window "$wid" $keys space
wait_for 10 bash -c "xclip -selection clipboard -t TARGETS -o | grep -qx image/png" || fail "no picture on the clipboard"
xclip -selection clipboard -t image/png -o > "$work/clip.png"
wait_for 5 locate "$work/clip.png" > "$work/at" || fail "the clipboard differs from the screen after scrolling"
echo "clipboard equals the screen, chart at $(cat "$work/at")"

# 6. The frame's close button ends the program, like "Ende".
wmctrl -i -c "$wid"
wait_for 10 bash -c "! kill -0 $app_pid" || fail "the program did not end"
wait "$app_pid" || fail "the program exited with an error"
app_pid=
echo "1 passed, 0 failed"
