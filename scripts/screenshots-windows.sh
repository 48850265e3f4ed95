#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Ashvault developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Takes pictures of the main window's pages, the backups table with its context menu,
# sorted and searched, the restore panel, the questions asked when a restore finds
# something in the way and before backups are deleted, the alerts of a refused switch-on
# and of quitting, and the about window on a virtual X display, with a few backups in a
# temporary home, to check their layout.
#   scripts/screenshots-windows.sh [OUTPUT_FOLDER]   (default: <build>/screenshots/windows)
# Uses the build folder $ASHVAULT_BUILD_DIR (default build/), building the gallery first.
# ASHVAULT_GALLERY_LANGUAGE=de takes them in German.
# Needs Xvfb; uses openbox as the window manager when it is installed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ASHVAULT_BUILD_DIR:-$root/build}"
out="${1:-$build/screenshots/windows}"
display="${ASHVAULT_DISPLAY:-:56}"

if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${ASHVAULT_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
fi
cmake --build "$build" --target app_window_gallery -- -j"${ASHVAULT_JOBS:-2}"

mkdir -p "$out"
rm -f "$out"/*.png

scale="${ASHVAULT_SCALE:-1}"
Xvfb "$display" -screen 0 "$((1280 * scale))x$((800 * scale))x24" -dpi 96 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X${display#:}" ] && break
    sleep 0.1
done

# A window manager where there is one, so questions are placed as on a desktop.
if command -v openbox >/dev/null; then
    DISPLAY="$display" openbox >/dev/null 2>&1 &
    wm=$!
    trap 'kill "$wm" 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true' EXIT
    sleep 0.5
fi
# The test homes sit in the build folder: a RAM file system would be refused for backups.
# ASHVAULT_SCALE=2 takes the pictures at twice the size, as on a high-density screen.
DISPLAY="$display" QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$scale" ASHVAULT_TEST_TMPDIR="$build/test-homes" \
    "$build/bin/app_window_gallery" "$out"
echo "Pictures in $out"
