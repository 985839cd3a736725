#!/usr/bin/env bash
# Install and package the program as a user's machine gets it, check what
# lands where, and start the installed program until its window shows.
# usage: check_package.sh BUILD_DIR
set -euo pipefail
build=$1
source "$(dirname "$0")/../xvfb.sh"

app_id=example.ondulix.Ondulix
expected=(
    usr/bin/ondulix
    usr/share/applications/$app_id.desktop
    usr/share/metainfo/$app_id.metainfo.xml
    usr/share/man/man1/ondulix.1.gz
    usr/share/man/de/man1/ondulix.1.gz
    usr/share/doc/ondulix/copyright
    usr/share/doc/ondulix/changelog.gz
    usr/share/icons/hicolor/32x32/apps/ondulix.png
    usr/share/icons/hicolor/scalable/apps/ondulix.svg
)

# cmake --install puts the same files in the standard places.
cmake --install "$build" --prefix "$work/install/usr" > /dev/null
for f in "${expected[@]}"; do
    [[ -f $work/install/$f ]] || fail "cmake --install did not install $f"
done

# The Debian package.
(cd "$build" && cpack -G DEB -B "$work/pkg" > "$work/cpack.log") || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/pkg/ondulix_*.deb)
dpkg-deb -c "$deb" > "$work/contents"
for f in "${expected[@]}"; do
    grep -q " \./$f\$" "$work/contents" || fail "the package lacks $f"
done
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for dep in libqt6widgets6 libqt6gui6 libqt6core6 libalglib qt6-qpa-plugins qt6-wayland qt6-translations-l10n fonts-liberation2; do
    [[ $depends == *"$dep"* ]] || fail "the package does not depend on $dep"
done
[[ $(dpkg-deb -f "$deb" Architecture) == "$(dpkg --print-architecture)" ]] || fail "wrong architecture"

# Debian's own checker: no errors, no warnings; among its notes, none on
# hardening: the program is built with Debian's hardening flags.
lintian -I --fail-on error,warning "$deb" > "$work/lintian.log" 2>&1 || { cat "$work/lintian.log"; fail "lintian"; }
grep -E '^[EW]: ' "$work/lintian.log" && fail "lintian reports errors or warnings"
grep -E 'hardening' "$work/lintian.log" && fail "lintian notes missing hardening"

# Installed into a root of its own.
dpkg-deb -x "$deb" "$work/root"
# No compilers' version notes left in the program.
readelf -S "$work/root/usr/bin/ondulix" | grep -q ' \.comment ' && fail "the program keeps its .comment section"
share=$work/root/usr/share
# Valid, without even a hint (two main categories would list the program
# twice in some menus).
desktop-file-validate "$share/applications/$app_id.desktop" > "$work/desktop.log" 2>&1 ||
    { cat "$work/desktop.log"; fail "the desktop entry is not valid"; }
[[ ! -s $work/desktop.log ]] || { cat "$work/desktop.log"; fail "desktop-file-validate has remarks"; }
grep -qx 'Categories=Education;Physics;' "$share/applications/$app_id.desktop" \
    || fail "the desktop entry's categories"
appstreamcli validate --no-net "$share/metainfo/$app_id.metainfo.xml" > "$work/appstream.log" 2>&1 ||
    { cat "$work/appstream.log"; fail "the AppStream metadata is not valid"; }
grep -qE '^[EW]:' "$work/appstream.log" && { cat "$work/appstream.log"; fail "the AppStream metadata has warnings"; }
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$share/metainfo/$app_id.metainfo.xml" ||
    fail "the AppStream metadata does not name the desktop entry"
# The manual page renders without a complaint and says what matters.
MANWIDTH=80 man -l "$share/man/man1/ondulix.1.gz" > "$work/man.txt" 2> "$work/man.log" || fail "man -l failed"
[[ ! -s $work/man.log ]] || { cat "$work/man.log"; fail "the manual page has errors"; }
for words in NAME SYNOPSIS OPTIONS FILES Spaltblende Kreisblende Clipboard; do
    grep -q "$words" "$work/man.txt" || fail "the manual page lacks $words"
done
# The German manual: man shows it in a German locale, and apropos finds it
# by a German word (in an index of the package's own manual pages).
german_locale
LANG=de_DE.UTF-8 MANPATH=$share/man MANWIDTH=80 man ondulix > "$work/man-de.txt" 2> "$work/man-de.log" ||
    { cat "$work/man-de.log"; fail "man ondulix failed in German"; }
[[ ! -s $work/man-de.log ]] || { cat "$work/man-de.log"; fail "the German manual page has errors"; }
for words in BEZEICHNUNG Spaltblende Kreisblende "Infobox schließen" "Wellenlänge (nm)"; do
    grep -q "$words" "$work/man-de.txt" || fail "the German manual page lacks $words"
done
mandb -q "$share/man" > "$work/mandb.log" 2>&1 || { cat "$work/mandb.log"; fail "mandb could not index the manual pages"; }
LANG=de_DE.UTF-8 MANPATH=$share/man apropos Beugung > "$work/apropos.txt" 2>&1 || true
grep -q '^ondulix (1)' "$work/apropos.txt" || { cat "$work/apropos.txt"; fail "apropos Beugung does not find ondulix"; }
file_type=$(head -c 8 "$work/root/usr/share/icons/hicolor/32x32/apps/ondulix.png" | od -An -c | tr -d ' ')
[[ $file_type == *PNG* ]] || fail "the 32 x 32 icon is no PNG"

# The installed program starts and shows its window.
start_xvfb || fail "no X server"
QT_QPA_PLATFORM=xcb "$work/root/usr/bin/ondulix" > "$work/app.log" 2>&1 &
app_pid=$!
expect_window 20

# The window's class names the desktop entry (its StartupWMClass), by which
# docks and task bars find the entry's name and icon for the running program.
wid=$(xdotool search --onlyvisible --name '^Ondulix$' | head -n 1)
window_class=$(xprop -id "$wid" WM_CLASS | sed -E 's/.*= "[^"]*", "([^"]*)"$/\1/')
echo "WM_CLASS class: $window_class"
matches=$(grep -lx "StartupWMClass=$window_class" "$share"/applications/*.desktop || true)
[[ $matches == "$share/applications/$app_id.desktop" ]] ||
    fail "no desktop entry, or another than $app_id.desktop, matches the window's class '$window_class'"
echo "1 passed, 0 failed"
