#!/usr/bin/env bash
# Run a command in the project's checkout on a fresh, minimal Debian: a
# debootstrap root (minbase plus git) of the given release, into which the
# committed checkout is cloned. The command runs there as root, in a chroot,
# with CI=true and nothing of this machine's installed packages.
#
# usage: fresh-debian.sh [--share DIR] RELEASE COMMAND
#   RELEASE   a Debian code name: bookworm (12), trixie (13)
#   COMMAND   a shell command, run in the clone (for example scripts/test.sh)
#   --share   a folder of this machine, seen in the root as /share
#
# The bare root of each release is kept as a tarball in $ONDULIX_FRESH_CACHE
# (default /var/cache/ondulix-fresh) and made again when missing. Packages
# that apt downloads are kept there too, so a second run saves the download
# but still installs everything anew. The web edition's toolchain cache
# ($ONDULIX_WEB_CACHE, default /var/cache/ondulix-web: Qt and ALGLIB for
# WebAssembly, see wasm-toolchain.sh) is the machine's own, seen in the root
# at the same place, so that a root builds Qt only when the machine has none. The root of a run lives in its own
# mount and PID namespace: when the run ends, however it ends, its mounts and
# processes go with it, and the root is removed.
set -euo pipefail

share=
if [[ ${1:-} == --share ]]; then
    share=$(cd "$2" && pwd)
    shift 2
fi
(($# == 2)) || { echo "usage: $0 [--share DIR] RELEASE COMMAND" >&2; exit 2; }
release=$1 command=$2

project=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cache=${ONDULIX_FRESH_CACHE:-/var/cache/ondulix-fresh}
web_cache=${ONDULIX_WEB_CACHE:-/var/cache/ondulix-web}
((EUID == 0)) || { echo "fresh-debian.sh: needs root (debootstrap, chroot, mount)" >&2; exit 2; }

# The package mirror and the security mirror of this machine's own apt sources.
apt_uris() { # $1: regex the suite must match
    {
        # One-line style: deb [options] URI SUITE COMPONENTS...
        grep -hE '^\s*deb\s' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
            sed -E 's/\[[^]]*\]//' | awk '{print $2, $3}'
        # deb822 style: a stanza's URIs and Suites.
        awk '/^URIs:/ {u=$2} /^Suites:/ {for (i = 2; i <= NF; i++) print u, $i} /^$/ {u=""}' \
            /etc/apt/sources.list.d/*.sources 2>/dev/null
    } | awk -v re="$1" '$2 ~ re {print $1; exit}'
}
mirror=$(apt_uris '^[a-z]+$')
security=$(apt_uris '-security$')
[[ -n $mirror ]] || { echo "fresh-debian.sh: no Debian mirror in this machine's apt sources" >&2; exit 2; }

command -v debootstrap > /dev/null || {
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap > /dev/null
}

mkdir -p "$cache/apt-$release" "$web_cache"
tarball=$cache/$release.tar
(
    flock 9
    [[ -s $tarball ]] && exit 0
    echo "=== making a minimal Debian $release (debootstrap, once per machine)"
    tmp=$(mktemp -d "$cache/bootstrap.XXXXXX")
    trap 'rm -rf "$tmp"' EXIT
    debootstrap --variant=minbase --include=git "$release" "$tmp/root" "$mirror" > "$tmp/log" 2>&1 ||
        { tail -n 30 "$tmp/log" >&2; exit 1; }
    {
        echo "deb $mirror $release main"
        echo "deb $mirror $release-updates main"
        [[ -z $security ]] || echo "deb $security $release-security main"
    } > "$tmp/root/etc/apt/sources.list"
    rm -f "$tmp/root/var/cache/apt/archives/"*.deb
    tar -C "$tmp/root" -cf "$tarball.part" . && mv "$tarball.part" "$tarball"
) 9> "$cache/$release.lock"

root=$(mktemp -d /var/tmp/ondulix-fresh-$release.XXXXXX)
cleanup() { rm -rf --one-file-system "$root"; }
trap cleanup EXIT
tar -C "$root" -xf "$tarball"
cp /etc/resolv.conf "$root/etc/resolv.conf" 2> /dev/null || true
# The machine's certificate authorities, for a registry reached over https
# through the machine's own network set-up (npm).
cp /etc/ssl/certs/ca-certificates.crt "$root/etc/ssl/machine-ca.crt" 2> /dev/null || true
git clone -q --no-local "$project" "$root/src/ondulix"

# Inside the new namespaces: the kernel's file systems, the apt download
# cache, the share, then the command. A PID namespace ends every process the
# command left behind (X servers, the program) when the command ends.
inner='
set -e
root=$1 share=$2 archives=$3 web_cache=$4 command=$5
mount -t proc proc "$root/proc"
mount -t sysfs sys "$root/sys"
mount --rbind /dev "$root/dev"
mount -t tmpfs -o mode=1777 shm "$root/dev/shm"
mount --bind "$archives" "$root/var/cache/apt/archives"
mkdir -p "$root/var/cache/ondulix-web"
mount --bind "$web_cache" "$root/var/cache/ondulix-web"
if [[ -n $share ]]; then mkdir -p "$root/share"; mount --bind "$share" "$root/share"; fi
ca=()
[[ -s $root/etc/ssl/machine-ca.crt ]] && ca=(NODE_EXTRA_CA_CERTS=/etc/ssl/machine-ca.crt)
exec chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb CI=true "${ca[@]}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    /bin/bash -c "cd /src/ondulix && $command"
'
# In the background, so that a signal reaches this script's trap at once:
# bash runs a trap only after the foreground command has ended.
unshare --mount --pid --fork --kill-child --propagation private \
    bash -c "$inner" inner "$root" "$share" "$cache/apt-$release" "$web_cache" "$command" &
namespace=$!
# Interrupted: end the namespace's first process, and with it every process
# in the namespace and its mounts; then the EXIT trap removes the root.
stop() {
    pkill -KILL -P "$namespace" 2> /dev/null || true
    wait "$namespace" 2> /dev/null || true
    exit 130
}
trap stop INT TERM
wait "$namespace"
