#!/usr/bin/env bash
# The release, in dist/: Ondulix.html (the web edition in one file), the
# site as ondulix-web-VERSION.zip for a school's web server, the package
# for learning platforms ondulix-lernpaket-VERSION.zip, the Debian
# packages for Debian 12 and 13, the worksheets and their solutions (PDF,
# ODT, DOCX, also in the zip), LIESMICH.txt for teachers and SHA256SUMS.
# Everything is built from the committed source, each Debian release on a
# fresh root of its own (scripts/fresh-debian.sh, the two at once). Each
# root's log and its packages (dpkg -l) are kept in build-release/. Two runs
# from one commit, on roots with the same Debian packages, give the same
# bytes: every time stamp is the commit's (SOURCE_DATE_EPOCH), and the roots
# build in the same paths. The packages come from the Debian mirror of the
# day; compare the lists in build-release/ when two releases differ.
#
# usage: scripts/release.sh     (as root, or with sudo)
#        scripts/release.sh --in-root DEB EPOCH    what a root runs
set -euo pipefail
project=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
fail() { echo "release.sh: $*" >&2; exit 1; }
version=$(git -C "$project" show HEAD:CMakeLists.txt | sed -n 's/^project(Ondulix VERSION \([0-9.]*\).*/\1/p')
[[ -n $version ]] || fail "no version in CMakeLists.txt"

# In a fresh root (the clone, as root): the Debian package for this
# release into /share/pkg; on Debian 13 also Ondulix.html, the worksheets
# and the zip.
if [[ ${1:-} == --in-root ]]; then
    deb=$2
    export SOURCE_DATE_EPOCH=$3 QT_RCC_SOURCE_DATE_OVERRIDE=$3 TZ=UTC LC_ALL=C.UTF-8
    # What the root built with, however its build ends.
    trap 'dpkg -l > /share/packages.txt' EXIT
    source "$project/scripts/setup.sh"
    ondulix_install_packages build release > /dev/null
    cmake -S "$project" -B "$project/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
        -DONDULIX_BUILD_BENCH=OFF -DONDULIX_DEBIAN_RELEASE="$deb" > /dev/null
    cmake --build "$project/build" --parallel "$(nproc)" > /dev/null
    (cd "$project/build" && cpack -G DEB -B /share/pkg > /dev/null)
    [[ $deb == deb13 ]] || exit 0
    "$project/scripts/web.sh" build > /dev/null
    cp "$project/build-web/Ondulix.html" "$project/build-web/ondulix-lernpaket-$version.zip" /share/
    "$project/scripts/worksheets.sh" /share/worksheets > /dev/null
    # The site with a word for whoever runs the server, every file with the
    # commit's time, in a fixed order, without the extra fields (owners,
    # further time stamps) that differ between machines.
    web=ondulix-web-$version
    mkdir "/share/$web"
    cp -r "$project/build-web/site/." "/share/$web/"
    sed "s/@VERSION@/$version/g" "$project/packaging/LIESMICH-Server.txt" > "/share/$web/LIESMICH-Server.txt"
    cp /share/worksheets/* "/share/$web/"
    chmod -R u=rwX,go=rX "/share/$web"
    find "/share/$web" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
    (cd /share && find "$web" -type f | LC_ALL=C sort | zip -X -q -@ "$web.zip")
    exit 0
fi

((EUID == 0)) || exec sudo "$0" "$@"
cd "$project"
[[ -z $(git status --porcelain --untracked-files=no) ]] ||
    echo "release.sh: uncommitted changes are left out: the release is $(git rev-parse --short HEAD) as committed" >&2
epoch=$(git log -1 --format=%ct)
logs=$project/build-release
work=

# However this script ends (done, failed, or stopped by TERM, INT or HUP,
# also when only this script gets the signal), the roots still building are
# stopped, and waited for, before their work folder goes. Each builds in a
# process group of its own, and the whole group gets TERM: fresh-debian.sh
# then stops what it runs (tar, git, the root's namespace) and removes its
# root. What the script made goes back to whoever ran sudo.
declare -A building=() # process group of a root's build -> its release
finish() {
    trap '' INT TERM HUP
    local group made
    for group in "${!building[@]}"; do
        # A build whose setsid has not yet run is a plain process still; a
        # group that has ended has nothing left to stop.
        kill -TERM -- "-$group" 2> /dev/null || kill -TERM "$group" 2> /dev/null || true
    done
    wait
    [[ -z $work ]] || rm -rf "$work"
    if [[ -n ${SUDO_UID:-} ]]; then
        for made in "$project/dist" "$logs"; do
            [[ ! -e $made ]] || chown -R "$SUDO_UID:$SUDO_GID" "$made"
        done
    fi
}
trap finish EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
work=$(mktemp -d /var/tmp/ondulix-release.XXXXXX)

echo "=== Ondulix $version from $(git rev-parse --short HEAD), on fresh Debian 12 and 13 roots (logs in build-release/)"
rm -rf "$logs"
mkdir "$logs"
declare -A number=([bookworm]=12 [trixie]=13)
for release in bookworm trixie; do
    mkdir "$work/$release"
    setsid "$project/scripts/fresh-debian.sh" --share "$work/$release" "$release" \
        "scripts/release.sh --in-root deb${number[$release]} $epoch" > "$logs/deb${number[$release]}.log" 2>&1 &
    building[$!]=$release
done
# The first root to fail ends the release at once.
while ((${#building[@]})); do
    status=0
    wait -n -p ended "${!building[@]}" || status=$?
    release=${building[$ended]}
    unset "building[$ended]"
    deb=deb${number[$release]}
    [[ ! -f $work/$release/packages.txt ]] || cp "$work/$release/packages.txt" "$logs/$deb-packages.txt"
    ((status == 0)) || { tail -n 40 "$logs/$deb.log" >&2; fail "the build on Debian ${number[$release]} failed (build-release/$deb.log)"; }
done

rm -rf dist
mkdir dist
cp "$work/trixie/Ondulix.html" "$work/trixie/ondulix-web-$version.zip" "$work/trixie/ondulix-lernpaket-$version.zip" \
    "$work"/*/pkg/ondulix_*.deb "$work"/trixie/worksheets/* dist/
files=(Ondulix.html "ondulix-lernpaket-$version.zip" "ondulix-web-$version.zip" "ondulix_${version}~deb12_amd64.deb"
    "ondulix_${version}~deb13_amd64.deb" ondulix-{arbeitsblaetter,loesungen}.{pdf,odt,docx})
for file in "${files[@]}"; do
    [[ -s dist/$file ]] || fail "dist/$file is missing"
done
# LIESMICH names the version and each file's size, as a teacher reads it
# before an upload: in MB with a decimal comma, rounded up;
megabytes() { awk '{ printf "%.1f", int(($1 + 99999) / 100000) / 10 }' | tr . ,; }
sizes=()
for file in "${files[@]}"; do
    sizes+=(-e "s/@SIZE:$file@/$(stat -c %s "dist/$file" | megabytes) MB/g")
done
# what a browser loads at its first visit of the package: every file the
# page asks for, the program packed (with DecompressionStream, from iPadOS
# 16.4) or unpacked (before);
command -v python3 > /dev/null || fail "python3 is missing: it reads the package's files"
first_visit() {
    python3 -c 'import sys, zipfile
print(sum(i.file_size for i in zipfile.ZipFile(sys.argv[1]).infolist() if i.filename not in sys.argv[2:]))' \
        "dist/ondulix-lernpaket-$version.zip" imsmanifest.xml "$1" | megabytes
}
sizes+=(-e "s/@FIRST_VISIT:packed@/$(first_visit ondulix.wasm) MB/g"
    -e "s/@FIRST_VISIT:unpacked@/$(first_visit ondulix.wasm.gz) MB/g")
# and the scroll bars' ranges, as the window's design has them.
git show HEAD:packaging/LIESMICH.txt > "$work/LIESMICH.txt"
git show HEAD:ui/Unit1.ui > "$work/Unit1.ui"
cmake -DUI="$work/Unit1.ui" -DINPUT="$work/LIESMICH.txt" -DOUTPUT="$work/LIESMICH-ranges.txt" \
    -P "$project/cmake/ScrollBarRanges.cmake"
sed -e "s/@VERSION@/$version/g" "${sizes[@]}" "$work/LIESMICH-ranges.txt" > dist/LIESMICH.txt
[[ -s dist/LIESMICH.txt ]] || fail "dist/LIESMICH.txt is missing"
! grep -n '@[A-Z_]*[:@]' dist/LIESMICH.txt || fail "LIESMICH.txt holds a placeholder that was not filled in"
sums=$(cd dist && ls | LC_ALL=C sort | xargs sha256sum)
echo "$sums" > dist/SHA256SUMS
chmod 0644 dist/*
touch -d "@$epoch" dist/*
echo "=== the release in dist/:"
ls -l dist
