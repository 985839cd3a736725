#!/usr/bin/env bash
# The program as a screen reader sees it: on a private session bus with the
# AT-SPI bus and registry, under a window manager, the accessible tree is
# read with pyatspi (tree.py), as Orca reads it.
# usage: atspi.sh PROGRAM
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../xvfb.sh"
bus_pid= wm_pid=
trap 'kill $wm_pid $bus_pid 2>/dev/null || true; xvfb_cleanup' EXIT

start_xvfb || fail "no X server"
german_locale
openbox --sm-disable > "$work/wm.log" 2>&1 &
wm_pid=$!
wait_for 20 wmctrl -m > /dev/null || fail "the window manager did not start"

# A session bus of our own; the AT-SPI bus launcher starts on request.
eval "$(dbus-launch --sh-syntax)"
bus_pid=$DBUS_SESSION_BUS_PID
for launcher in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
    [[ -x $launcher ]] && break
done
"$launcher" --launch-immediately > "$work/atspi.log" 2>&1 &
wait_for 20 bash -c "dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress > /dev/null" ||
    { cat "$work/atspi.log" >&2; fail "the AT-SPI bus did not start"; }

env -u LC_ALL LANG=de_DE.UTF-8 QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" > "$work/app.log" 2>&1 &
app_pid=$!
find_window() { xdotool search --onlyvisible --name '^Ondulix$' | head -n 1; }
wait_for 20 find_window > /dev/null || fail "the window did not appear"
export WID=$(find_window)
/usr/bin/python3 "$here/tree.py" || fail "the accessible tree"
echo "1 passed, 0 failed"
