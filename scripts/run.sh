#!/usr/bin/env bash
# Install what is missing, build, and start Ondulix.
set -euo pipefail
source "$(dirname "$0")/setup.sh"
ondulix_install_packages build
ondulix_build --target ondulix > /dev/null
exec "$ONDULIX_BUILD/ondulix" "$@"
