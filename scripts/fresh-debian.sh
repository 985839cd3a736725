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
# but still installs everything anew; each root downloads into a folder of its
# own, so that several roots can run at once. The web edition's toolchain cache
# ($ONDULIX_WEB_CACHE, default /var/cache/ondulix-web: Qt and ALGLIB for
# WebAssembly, see wasm-toolchain.sh) is the machine's own, seen in the root
# at the same place, so that a root builds Qt only when the machine has none.
# A compiler cache per release is kept beside the tarballs (ccache-RELEASE,
# seen in the root as /var/cache/ccache, named by CCACHE_DIR): a run compiles
# only what no run before it has compiled. The root of a run lives in its own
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
# Canonical, as the kernel lists the mounts under it.
cache=$(realpath -m "${ONDULIX_FRESH_CACHE:-/var/cache/ondulix-fresh}")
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

# Two roots made at once (scripts/ci.sh makes both releases' side by side)
# would meet at apt's lock here: the second waits for the first's install,
# then finds debootstrap there.
(
    flock 8
    command -v debootstrap > /dev/null || {
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap > /dev/null
    }
) 8> /run/lock/ondulix-debootstrap.lock

# However this script ends (done, failed, or stopped by TERM, INT or HUP,
# also when only this script gets the signal), what it started ends first,
# and then its folders go. The long steps run in the background, each as a
# process group of its own: bash runs a trap only after a foreground command
# has ended, and a signal to this script alone would not reach that
# command's children (debootstrap's dpkg, tar, git's index-pack).
tmp= root=
keep_downloads() { :; }
# Every child still running, stopped and waited for, as bash knows them: a
# signal may come between a child's start and the line that keeps its
# number, and bash reaps its children as they end, so that their numbers are
# asked of bash (jobs), never of the system, where they may already belong
# to another process.
stop_children() {
    local pid groups i
    groups=$(jobs -rp)
    # A step, with its whole group.
    for pid in $groups; do
        kill -TERM -- "-$pid" 2> /dev/null || kill -TERM "$pid" 2> /dev/null
    done
    # unshare waits for the namespace's first process with TERM blocked.
    # That process gets KILL, and its end ends every process in the
    # namespace, and then unshare; asked again, for an unshare that had not
    # yet forked.
    for ((i = 0; i < 50; i++)); do
        [[ -n $(jobs -rp) ]] || break
        for pid in $(jobs -rp); do pkill -KILL -P "$pid"; done
        sleep 0.1
    done
    for pid in $(jobs -rp); do kill -KILL "$pid"; done
    wait
    # The rest of a step's group, still ending (git's index-pack, dpkg).
    # Only looked at: the group's number may be free again. What has ended
    # and waits only for init to take its status is left.
    for pid in $groups; do
        for ((i = 0; i < 50; i++)); do
            pgrep -g "$pid" -r D,I,R,S,T,t,W > /dev/null || break
            sleep 0.1
        done
    done
}
# A folder, with whatever is mounted under it: a debootstrap stopped midway
# may leave its root's /proc and /sys mounted.
remove_tree() { # $1: the folder
    awk -v under="$1/" '{ gsub(/\\040/, " ", $2); gsub(/\\011/, "\t", $2); gsub(/\\134/, "\\", $2) }
        index($2, under) == 1 { print $2 }' /proc/self/mounts | sort -r |
        while IFS= read -r mount; do umount -l "$mount"; done
    rm -rf --one-file-system "$1"
}
cleanup() {
    trap '' INT TERM HUP
    set +e
    stop_children
    if [[ -n $tmp ]]; then
        remove_tree "$tmp"
        rm -f "$tarball.part"
    fi
    if [[ -n $root ]]; then
        keep_downloads
        rm -rf --one-file-system "$root"
    fi
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
in_step() { # COMMAND...: runs it as described above, and waits for it
    local status=0
    setsid "$@" &
    wait "$!" || status=$?
    return "$status"
}

declare -A number=([bookworm]=12 [trixie]=13)
label="Debian ${number[$release]:-$release}"
started=$SECONDS made="from the cache"
mkdir -p "$cache/apt-$release" "$web_cache"
tarball=$cache/$release.tar
exec 9> "$cache/$release.lock"
# Waiting for another run's debootstrap is a step too. The lock belongs to
# the open file, which this script keeps.
in_step flock 9
if [[ ! -s $tarball ]]; then
    echo "=== making a minimal Debian $release (debootstrap, once per machine)"
    made=debootstrap
    # Made only here, under this release's lock: any there now is what a
    # run killed outright (SIGKILL) left behind.
    for stale in "$cache/bootstrap-$release".*; do [[ ! -e $stale ]] || remove_tree "$stale"; done
    tmp=$(mktemp -d "$cache/bootstrap-$release.XXXXXX")
    in_step debootstrap --variant=minbase --include=git "$release" "$tmp/root" "$mirror" > "$tmp/log" 2>&1 ||
        { tail -n 30 "$tmp/log" >&2; exit 1; }
    {
        echo "deb $mirror $release main"
        echo "deb $mirror $release-updates main"
        [[ -z $security ]] || echo "deb $security $release-security main"
    } > "$tmp/root/etc/apt/sources.list"
    rm -f "$tmp/root/var/cache/apt/archives/"*.deb
    in_step tar -C "$tmp/root" -cf "$tarball.part" .
    mv "$tarball.part" "$tarball"
    remove_tree "$tmp"
    tmp=
fi
exec 9>&-

root=$(mktemp -d /var/tmp/ondulix-fresh-$release.XXXXXX)
in_step tar -C "$root" -xf "$tarball"
fail() { echo "fresh-debian.sh: $*" >&2; exit 1; }
# The machine's name resolution, where it has a file for it.
if [[ -e /etc/resolv.conf ]]; then
    cp -L /etc/resolv.conf "$root/etc/resolv.conf" || fail "cannot copy /etc/resolv.conf into the root"
fi
# The certificate authorities this machine trusts, so that the root reaches
# an https registry (npm) exactly as the machine does, through whatever the
# machine's network puts between. A minimal root has no /etc/ssl of its own.
machine_ca=${NODE_EXTRA_CA_CERTS:-/etc/ssl/certs/ca-certificates.crt}
[[ -s $machine_ca ]] ||
    fail "this machine has no certificate bundle at $machine_ca (install ca-certificates, or set NODE_EXTRA_CA_CERTS)"
mkdir -p "$root/etc/ssl" && cp -L "$machine_ca" "$root/etc/ssl/machine-ca.crt" ||
    fail "cannot copy the machine's certificate authorities ($machine_ca) into the root"
in_step git clone -q --no-local "$project" "$root/src/ondulix"
# The root gets a download folder of its own, filled with hard links to the
# packages kept for this release: two roots of one release at once would
# otherwise wait on, or fail at, apt's lock of a shared folder. What the root
# downloaded is put back into the kept folder when it ends.
archives=$root/var/cache/apt/archives
mkdir -p "$archives/partial"
find "$cache/apt-$release" -maxdepth 1 -name '*.deb' -exec cp -l -t "$archives" {} + 2> /dev/null ||
    find "$cache/apt-$release" -maxdepth 1 -name '*.deb' -exec cp -t "$archives" {} +
keep_downloads() {
    find "$archives" -maxdepth 1 -name '*.deb' -exec cp -n -t "$cache/apt-$release" {} + || true
}
# The root is thrown away when the run ends: dpkg need not sync each file it
# unpacks, and man-db need not index the manual pages of every package.
echo force-unsafe-io > "$root/etc/dpkg/dpkg.cfg.d/ondulix-unsafe-io"
echo "man-db man-db/auto-update boolean false" | chroot "$root" debconf-set-selections ||
    fail "cannot set man-db's auto-update in the root"
echo "=== $label: the root made ($made): $((SECONDS - started)) s"

# Tests that need a quiet machine (the end-to-end tests, the screen
# reader's, the browsers') run one at a time on this machine, also when
# roots run at once: each takes a lock in a folder that every root sees
# (ONDULIX_QUIET_LOCK, tests/quiet.sh).
quiet=/run/ondulix-quiet
mkdir -p "$quiet"
compiler_cache=$cache/ccache-$release
mkdir -p "$compiler_cache"

# Inside the new namespaces: the kernel's file systems, the web cache, the
# share, then the command. A PID namespace ends every process the
# command left behind (X servers, the program) when the command ends.
inner='
set -e
root=$1 share=$2 web_cache=$3 command=$4 quiet=$5 compiler_cache=$6
mount -t proc proc "$root/proc"
mount -t sysfs sys "$root/sys"
mount --rbind /dev "$root/dev"
mount -t tmpfs -o mode=1777 shm "$root/dev/shm"
mkdir -p "$root/var/cache/ondulix-web"
mount --bind "$web_cache" "$root/var/cache/ondulix-web"
if [[ -n $share ]]; then mkdir -p "$root/share"; mount --bind "$share" "$root/share"; fi
mkdir -p "$root$quiet"
mount --bind "$quiet" "$root$quiet"
mkdir -p "$root/var/cache/ccache"
mount --bind "$compiler_cache" "$root/var/cache/ccache"
exec chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb CI=true NODE_EXTRA_CA_CERTS=/etc/ssl/machine-ca.crt \
    ONDULIX_QUIET_LOCK="$quiet/lock" CCACHE_DIR=/var/cache/ccache \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    /bin/bash -c "cd /src/ondulix && $command"
'
# In the background, as the steps above; the EXIT trap ends it.
unshare --mount --pid --fork --kill-child --propagation private \
    bash -c "$inner" inner "$root" "$share" "$web_cache" "$command" "$quiet" "$compiler_cache" &
status=0
wait "$!" || status=$?
exit "$status"
