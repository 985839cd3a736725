#!/usr/bin/env bash
# The program as a screen reader sees it: on a private session bus with the
# AT-SPI bus and registry, under a window manager.
#   tree: the accessible tree, read with pyatspi (tree.py)
#   orca: Debian's screen reader Orca, what it says (without sound: its debug
#         log records each utterance as "SPEECH OUTPUT")
# usage: atspi.sh PROGRAM tree|orca E2E_TOOL
#        (E2E_TOOL tells how many Tabs lead from one control to another)
set -euo pipefail
program=$1 mode=$2 tool=$3
tool() { LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen "$tool" "$@"; }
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

if [[ $mode == orca ]]; then
    # Orca, with two changes made from outside: no speech-dispatcher (nothing to
    # speak to here, and it may hang without a sound device), and its debug log
    # written line by line, so that it can be read while Orca runs.
    mkdir -p "$work/pyhook" "$work/orca-prefs"
    cat > "$work/pyhook/sitecustomize.py" << 'PY'
import builtins, os, sys
sys.modules["speechd"] = None
_log, _open = os.environ.get("ONDULIX_ORCA_LOG"), builtins.open
def _line_buffered(file, mode="r", buffering=-1, *args, **kwargs):
    if _log and str(file) == _log and "w" in mode:
        buffering = 1
    return _open(file, mode, buffering, *args, **kwargs)
builtins.open = _line_buffered
PY
    orca_log=$work/orca.log
    PYTHONPATH=$work/pyhook ONDULIX_ORCA_LOG=$orca_log orca -u "$work/orca-prefs" --debug-file "$orca_log" > "$work/orca.out" 2>&1 &
    orca_pid=$!
    trap 'kill $orca_pid $wm_pid $bus_pid 2>/dev/null || true; xvfb_cleanup' EXIT
    spoken() { grep 'SPEECH OUTPUT' "$orca_log" | tail -n +"$1"; }
    said() { spoken "$1" | grep -qi -- "$2"; }
    lines() { grep -c 'SPEECH OUTPUT' "$orca_log" || true; }
    wait_for 30 bash -c "grep -q 'SPEECH OUTPUT' '$orca_log'" || { tail -n 30 "$work/orca.out" >&2; fail "Orca said nothing"; }
    # The program starts once Orca listens, as on a screen reader user's
    # desktop: it then learns from the registry at its start what Orca
    # listens for. Started the other way round, Orca reads the window by
    # asking and only then registers; the program hears of that later still,
    # and a key pressed in between moved the focus unheard (Orca said the
    # frame and "return", and nothing of the aperture bar).
    # Its debug log names each kind of event as it registers for it, the
    # window's end last.
    wait_for 60 grep -q 'registering listener for: window:destroy' "$orca_log" ||
        { tail -n 30 "$work/orca.out" >&2; fail "Orca did not register for the program's events"; }
fi

env -u LC_ALL LANG=de_DE.UTF-8 QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" > "$work/app.log" 2>&1 &
app_pid=$!
find_window() { xdotool search --onlyvisible --name '^Ondulix$' | head -n 1; }
wait_for 20 find_window > /dev/null || fail "the window did not appear"
WID=$(find_window)
export WID

if [[ $mode == tree ]]; then
    /usr/bin/python3 "$here/tree.py" || fail "the accessible tree"
    echo "1 passed, 0 failed"
    exit 0
fi

expect_speech() { # KEYS... then the words that must be spoken
    local words=$1 before
    shift
    before=$(($(lines) + 1))
    xdotool key --window "$WID" "$@"
    wait_for 30 said "$before" "$words" || { spoken "$before" >&2; fail "Orca did not say '$words' after $*"; }
    echo "after $*: $(spoken "$before" | sed "s/^.*SPEECH OUTPUT: //" | tr '\n' ' ')"
}
# Orca has the window and its focus before the first key: it has read the
# button that has the keyboard at start.
xdotool windowactivate --sync "$WID" 2> /dev/null || true
wait_for 60 said 1 "Infobox schließen" || { spoken 1 >&2; fail "Orca did not read the focused button at start"; }
echo "at start: $(spoken 1 | sed "s/^.*SPEECH OUTPUT: //" | tr '\n' ' ')"
expect_speech "Durchmesser der Öffnung" Return
expect_speech "0[.,]051" Right
keys=$(tab_keys ScrollBar1 CheckBox1)
expect_speech "Spaltblende" $keys
echo "1 passed, 0 failed"
