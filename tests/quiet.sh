#!/usr/bin/env bash
# Runs a test that needs a quiet machine (its waits assume a program and an
# X server that answer at once): never beside another such test on this
# machine, also not beside one in another of CI's fresh roots, which share
# the lock (ONDULIX_QUIET_LOCK, from scripts/fresh-debian.sh). Once it holds
# the lock, the test has SECONDS; the lock is not handed on to what the
# test starts, so that nothing left running can keep it.
# usage: quiet.sh SECONDS COMMAND...
set -euo pipefail
seconds=$1
shift
exec 9>> "${ONDULIX_QUIET_LOCK:-${TMPDIR:-/tmp}/ondulix-quiet.lock}"
flock 9
timeout --kill-after=10 "$seconds" "$@" 9>&-
