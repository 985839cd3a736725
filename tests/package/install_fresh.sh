#!/usr/bin/env bash
# On a fresh Debian without the build packages: install the package with apt,
# which must find every run-time dependency through the package's Depends,
# then start the installed program until its window shows.
# usage: install_fresh.sh PACKAGE.deb   (as root, on a machine to spend)
set -euo pipefail
deb=$(realpath "$1")
here=$(dirname "$0")
say() { echo "install_fresh: $*"; }

export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "$deb" > /tmp/install.log 2>&1 ||
    { cat /tmp/install.log; echo "FAIL: apt could not install the package" >&2; exit 1; }
say "installed $(dpkg-query -W -f='${Package} ${Version}' ondulix)"
for pkg in build-essential cmake qt6-base-dev libalglib-dev; do
    ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'ok installed' ||
        { echo "FAIL: $pkg is installed, the machine is not fresh" >&2; exit 1; }
done

# Before anything else comes in: every library the program and the X11
# and Wayland platform plugins load is there.
# (Debian ships the X11 platform plugin with the Qt GUI library.)
plugin=$(find /usr/lib -path '*/qt6/plugins/platforms/libqxcb.so' -print -quit)
[[ -n $plugin ]] || { echo "FAIL: no xcb platform plugin" >&2; exit 1; }
# And the native Wayland platform, so that a Wayland session without
# Xwayland runs the program too.
wayland_plugin=$(find /usr/lib -path '*/qt6/plugins/platforms/libqwayland-generic.so' -print -quit)
[[ -n $wayland_plugin ]] || { echo "FAIL: no Wayland platform plugin" >&2; exit 1; }
for binary in /usr/bin/ondulix "$plugin" "$wayland_plugin"; do
    if ldd "$binary" | grep 'not found'; then
        echo "FAIL: $binary lacks libraries" >&2
        exit 1
    fi
done

# Only now the X server and xdotool, to see the window.
apt-get install -y -qq --no-install-recommends xvfb xdotool > /tmp/install-x.log 2>&1 ||
    { cat /tmp/install-x.log; exit 1; }
source "$here/../xvfb.sh"
start_xvfb || fail "no X server"
ondulix > "$work/app.log" 2>&1 &
app_pid=$!
expect_window 30
say "the installed program shows its window"
echo "1 passed, 0 failed"
