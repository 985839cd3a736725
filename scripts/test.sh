#!/usr/bin/env bash
# Install what is missing, build, and run every test.
set -euo pipefail
source "$(dirname "$0")/setup.sh"
ondulix_install_packages
ondulix_build
cd "$ONDULIX_BUILD"
ctest --output-on-failure --timeout 600
