#!/usr/bin/env bash
# Sets up and builds (like test.sh), then makes the Debian package of the install tree
# (to /usr) in build/package/. Install it with: apt-get install ./build/package/ashvault_*.deb
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$build/package"
ls "$build"/package/ashvault_*.deb
