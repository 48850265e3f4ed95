#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Ashvault developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Sets up and builds (like test.sh), then makes the Debian package of the install tree
# (to /usr) in build/package/ and has lintian check it (README: Packaging). Install it
# with: apt-get install ./build/package/ashvault_*.deb
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$build/package"
package="$(ls -t "$build"/package/ashvault_*.deb | head -n 1)"
echo "$package"
# Errors fail the script; the warnings it may print are explained in the README.
lintian "$package"
