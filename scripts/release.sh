#!/usr/bin/env bash
# The release, in dist/: Ondulix.html (the web edition in one file), the
# site as ondulix-web-VERSION.zip for a school's web server, the Debian
# packages for Debian 12 and 13, LIESMICH.txt for teachers and SHA256SUMS.
# Everything is built from the committed source, each Debian release on a
# fresh root of its own (scripts/fresh-debian.sh, the two at once). Two runs
# from one commit give the same bytes: every time stamp is the commit's
# (SOURCE_DATE_EPOCH), and the roots build in the same paths.
#
# usage: scripts/release.sh     (as root, or with sudo)
#        scripts/release.sh --in-root DEB EPOCH    what a root runs
set -euo pipefail
project=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
fail() { echo "release.sh: $*" >&2; exit 1; }
version=$(sed -n 's/^project(Ondulix VERSION \([0-9.]*\).*/\1/p' "$project/CMakeLists.txt")
[[ -n $version ]] || fail "no version in CMakeLists.txt"

# In a fresh root (the clone, as root): the Debian package for this
# release into /share/pkg; on Debian 13 also Ondulix.html and the zip.
if [[ ${1:-} == --in-root ]]; then
    deb=$2
    export SOURCE_DATE_EPOCH=$3 QT_RCC_SOURCE_DATE_OVERRIDE=$3 TZ=UTC LC_ALL=C.UTF-8
    source "$project/scripts/setup.sh"
    ondulix_install_packages build release > /dev/null
    cmake -S "$project" -B "$project/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
        -DONDULIX_BUILD_BENCH=OFF -DONDULIX_DEBIAN_RELEASE="$deb" > /dev/null
    cmake --build "$project/build" --parallel "$(nproc)" > /dev/null
    (cd "$project/build" && cpack -G DEB -B /share/pkg > /dev/null)
    [[ $deb == deb13 ]] || exit 0
    "$project/scripts/web.sh" build > /dev/null
    cp "$project/build-web/Ondulix.html" /share/
    # The site with a word for whoever runs the server, every file with the
    # commit's time, in a fixed order, without the extra fields (owners,
    # further time stamps) that differ between machines.
    web=ondulix-web-$version
    mkdir "/share/$web"
    cp -r "$project/build-web/site/." "/share/$web/"
    sed "s/@VERSION@/$version/g" "$project/packaging/LIESMICH-Server.txt" > "/share/$web/LIESMICH-Server.txt"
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
work=$(mktemp -d /var/tmp/ondulix-release.XXXXXX)
trap 'rm -rf "$work"' EXIT

echo "=== Ondulix $version from $(git rev-parse --short HEAD), on fresh Debian 12 and 13 roots"
declare -A number=([bookworm]=12 [trixie]=13) builds=()
for release in bookworm trixie; do
    mkdir -p "$work/$release"
    "$project/scripts/fresh-debian.sh" --share "$work/$release" "$release" \
        "scripts/release.sh --in-root deb${number[$release]} $epoch" > "$work/$release.log" 2>&1 &
    builds[$release]=$!
done
for release in bookworm trixie; do
    wait "${builds[$release]}" || { tail -n 40 "$work/$release.log" >&2; fail "the build on Debian ${number[$release]} failed"; }
done

rm -rf dist
mkdir dist
cp "$work/trixie/Ondulix.html" "$work/trixie/ondulix-web-$version.zip" "$work"/*/pkg/ondulix_*.deb dist/
sed "s/@VERSION@/$version/g" packaging/LIESMICH.txt > dist/LIESMICH.txt
for file in Ondulix.html "ondulix-web-$version.zip" "ondulix_${version}~deb12_amd64.deb" \
    "ondulix_${version}~deb13_amd64.deb" LIESMICH.txt; do
    [[ -s dist/$file ]] || fail "dist/$file is missing"
done
sums=$(cd dist && ls | LC_ALL=C sort | xargs sha256sum)
echo "$sums" > dist/SHA256SUMS
chmod 0644 dist/*
touch -d "@$epoch" dist/*
echo "=== the release in dist/:"
ls -l dist
