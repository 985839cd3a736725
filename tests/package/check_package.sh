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
for dep in libqt6widgets6 libqt6gui6 libqt6core6 libalglib qt6-qpa-plugins qt6-translations-l10n fonts-liberation2; do
    [[ $depends == *"$dep"* ]] || fail "the package does not depend on $dep"
done
[[ $(dpkg-deb -f "$deb" Architecture) == "$(dpkg --print-architecture)" ]] || fail "wrong architecture"

# Debian's own checker: no errors, no warnings (notes are allowed).
lintian --fail-on error,warning "$deb" > "$work/lintian.log" 2>&1 || { cat "$work/lintian.log"; fail "lintian"; }
grep -E '^[EW]: ' "$work/lintian.log" && fail "lintian reports errors or warnings"

# Installed into a root of its own.
dpkg-deb -x "$deb" "$work/root"
share=$work/root/usr/share
desktop-file-validate "$share/applications/$app_id.desktop" || fail "the desktop entry is not valid"
grep -qx 'Categories=Education;Science;Physics;' "$share/applications/$app_id.desktop" \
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
file_type=$(head -c 8 "$work/root/usr/share/icons/hicolor/32x32/apps/ondulix.png" | od -An -c | tr -d ' ')
[[ $file_type == *PNG* ]] || fail "the 32 x 32 icon is no PNG"

# The installed program starts and shows its window.
start_xvfb || fail "no X server"
QT_QPA_PLATFORM=xcb "$work/root/usr/bin/ondulix" > "$work/app.log" 2>&1 &
app_pid=$!
expect_window 20
echo "1 passed, 0 failed"
