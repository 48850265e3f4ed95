#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Ashvault developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Takes one picture of every kind of alert on a virtual X display, to check their layout.
#   scripts/screenshots-alerts.sh [OUTPUT_FOLDER]   (default: <build>/screenshots/alerts)
# Uses the build folder $ASHVAULT_BUILD_DIR (default build/), building the gallery first.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ASHVAULT_BUILD_DIR:-$root/build}"
out="${1:-$build/screenshots/alerts}"

if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${ASHVAULT_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
fi
cmake --build "$build" --target lumakit_alert_gallery -- -j"${ASHVAULT_JOBS:-2}"

mkdir -p "$out"
rm -f "$out"/*.png
# The gallery grabs each window from the display itself, as `import` would.
QT_QPA_PLATFORM=xcb xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -dpi 96" \
    "$build/bin/lumakit_alert_gallery" "$out"
echo "Pictures in $out"
