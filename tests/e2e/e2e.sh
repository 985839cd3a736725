#!/usr/bin/env bash
# End-to-end test: the built program on its own X server, driven only with
# real input (xdotool), read through the real clipboard (xclip) and the screen.
# usage: e2e.sh PROGRAM E2E_TOOL
set -euo pipefail

program=$1
tool=$2
source "$(dirname "$0")/../xvfb.sh"

start_xvfb || fail "no X server"

# The user's regional settings are German.
german_locale
env -u LC_ALL LANG=de_DE.UTF-8 LC_NUMERIC=de_DE.UTF-8 QT_QPA_PLATFORM=xcb "$program" > "$work/app.log" 2>&1 &
app_pid=$!
find_window() { xdotool search --onlyvisible --name '^Ondulix$' | head -n 1; }
wait_for 20 find_window > /dev/null || fail "the window did not appear"
wid=$(find_window)
eval "$(xdotool getwindowgeometry --shell "$wid")" # X, Y of the client area
echo "window $wid at $X,$Y"

tool() { LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen "$tool" "$@"; }
tool_x() { LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb "$tool" "$@"; }

# Window-relative pointer actions.
move() { xdotool mousemove --window "$wid" "$1" "$2"; }
click() { move "$1" "$2"; xdotool click 1; }

# Where a control is, as the window reports it: its rectangle "X Y WIDTH
# HEIGHT", its centre, and a check box's box (at its left, as high as it).
place() { tool place "$1"; }
centre() { local x y w h; read -r x y w h < <(place "$1"); echo "$((x + w / 2)) $((y + h / 2))"; }
box() { local x y w h; read -r x y w h < <(place "$1"); echo "$((x + h / 2)) $((y + h / 2))"; }
read -r CHART_X CHART_Y CHART_W CHART_H < <(place PaintBox1)

# The chart's area on the screen, as a picture.
chart_shot() { tool_x grab "$1" $((X + CHART_X)) $((Y + CHART_Y)) "$CHART_W" "$CHART_H"; }

# Wait until the screen's chart equals the picture in $1.
screen_shows() {
    chart_shot "$work/screen.png" && tool compare "$work/screen.png" "$1"
}
expect_screen() {
    wait_for 10 screen_shows "$1" && return 0
    # Say whether the screen differs, or the grab itself failed.
    chart_shot "$work/screen.png" 2> "$work/grab.log" || { cat "$work/grab.log" >&2; fail "$2: the screen could not be grabbed"; }
    tool compare "$work/screen.png" "$1" || true
    fail "$2"
}

# A field's text, as a user gets it: click in, select all, copy, read the clipboard.
field_text() {
    click "$1" "$2"
    xdotool key ctrl+a ctrl+c
    xclip -selection clipboard -o
}
expect_field() {
    local text
    for _ in $(seq 100); do
        text=$(field_text "$1" "$2" 2>/dev/null || true)
        [[ $text == "$3" ]] && return 0
        sleep 0.05
    done
    fail "$4: field shows '$text', expected '$3'"
}

# Copy the chart and check the clipboard's picture against $1 and the screen.
expect_clipboard() {
    click $(centre Button1) # "Speichern --> Clipboard"
    wait_for 10 bash -c "xclip -selection clipboard -t TARGETS -o | grep -qx image/png" || fail "no picture on the clipboard"
    xclip -selection clipboard -t image/png -o > "$work/clip.png"
    tool compare "$work/clip.png" "$1" || fail "$2: clipboard picture differs from the model"
    chart_shot "$work/screen.png"
    tool compare "$work/clip.png" "$work/screen.png" || fail "$2: clipboard picture differs from the screen"
    if xclip -selection clipboard -t TARGETS -o | grep -qiE '^(UTF8_STRING|STRING|TEXT|text/plain)'; then
        fail "$2: the clipboard offers text"
    fi
}

read -r -a DURCHMESSER < <(centre Durchmesser)
read -r -a EDIT1 < <(centre Edit1)
read -r -a WINKEL < <(centre Winkel)
read -r -a INTENSITAET < <(centre Intensitaet)

# 1. Close the info panel: background and slit curve at D = 0.05 mm, 500 nm.
click $(centre Button3)
tool expected "$work/start.png" 50 500 slit
expect_screen "$work/start.png" "chart after closing the info panel"
expect_field "${DURCHMESSER[@]}" "0,05" "start value of Durchmesser"
expect_field "${EDIT1[@]}" "500" "start value of Edit1"

# 2. Tick "Kreisblende": red over the chart, black traced again on top.
#    Another program owns the clipboard before the copy.
echo "another program's text" | xclip -selection clipboard
click $(box CheckBox2)
tool expected "$work/black-on-top.png" 50 500 slit circle slit
expect_screen "$work/black-on-top.png" "ticking Kreisblende"
expect_clipboard "$work/black-on-top.png" "both curves, black on top"

# 3. ScrollBar1: a click in the trough right of the thumb, just left of the
#    arrow button (+10), then two arrow keys (+2): 62 micrometres.
read -r x y w h < <(place ScrollBar1)
click $((x + w - 17)) $((y + h / 2))
xdotool key Right Right
tool expected "$work/d62.png" 62 500 slit circle
expect_screen "$work/d62.png" "scroll bar 1 at 62"
expect_field "${DURCHMESSER[@]}" "0,062" "Durchmesser after the scroll steps"

# 4. Untick "Spaltblende"; ScrollBar2: the right arrow button once (+1),
#    then End: the bar's maximum.
click $(box CheckBox1)
read -r x y w h < <(place ScrollBar2)
click $((x + w - 5)) $((y + h / 2))
tool expected "$work/l501.png" 62 501 circle
expect_screen "$work/l501.png" "scroll bar 2 at 501"
xdotool key End
read -r _ longest _ < <(tool range ScrollBar2)
tool expected "$work/longest.png" 62 "$longest" circle
expect_screen "$work/longest.png" "scroll bar 2 at its end"
expect_field "${EDIT1[@]}" "$longest" "Edit1 after End"
expect_clipboard "$work/longest.png" "circle alone"

# 5. The cursor over the chart: the +0.5 degree tick at 100 %, then the
#    left edge at the top row.
move $((CHART_X + 407)) $((CHART_Y + 20))
expect_field "${WINKEL[@]}" "0,50" "angle at the +0.5 degree tick"
move $((CHART_X + 407)) $((CHART_Y + 20))
expect_field "${INTENSITAET[@]}" "100,00" "intensity at 100 %"
move $((CHART_X + 0)) $((CHART_Y + 0))
expect_field "${INTENSITAET[@]}" "103,30" "intensity at the top row"
expect_field "${WINKEL[@]}" "-1,83" "angle at the left edge"

# 6. Onto the gap between chart and panels: both fields blank.
move $((CHART_X + 200)) $((CHART_Y + 300))
move $((CHART_X + CHART_W + 4)) 300
expect_field "${WINKEL[@]}" "        " "angle after leaving onto the window background"

# 7. "Ende" ends the program.
click $(centre Ende)
wait_for 10 bash -c "! kill -0 $app_pid" || fail "the program did not end"
wait "$app_pid" || fail "the program exited with an error"
app_pid=
echo "1 passed, 0 failed"
