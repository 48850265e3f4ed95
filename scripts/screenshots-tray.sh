#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Ashvault developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Pictures of the tray icon, its menu with the backups submenu, a popover and every named
# image, on a virtual X display with a tray host, once on a light and once on a dark panel.
#   scripts/screenshots-tray.sh [OUTPUT_FOLDER]   (default: <build>/screenshots/tray)
# Uses the build folder $ASHVAULT_BUILD_DIR (default build/), building the gallery first.
# Needs Xvfb and a tray host: stalonetray, or wmsystemtray where that is missing.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ASHVAULT_BUILD_DIR:-$root/build}"
out="${1:-$build/screenshots/tray}"

if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${ASHVAULT_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
fi
cmake --build "$build" --target app_traygallery -- -j"${ASHVAULT_JOBS:-2}"

if command -v stalonetray >/dev/null; then
    host=stalonetray
elif command -v wmsystemtray >/dev/null; then
    host=wmsystemtray
else
    echo "no tray host: install stalonetray or wmsystemtray" >&2
    exit 1
fi

# The first free display from :55 on.
display=55
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
    display=$((display + 1))
done

for panel in light dark; do
    case $panel in
        light) colour='#eeeeee' ;;
        dark) colour='#202226' ;;
    esac
    mkdir -p "$out/$panel"
    rm -f "$out/$panel"/*.png

    Xvfb ":$display" -screen 0 1280x800x24 -dpi 96 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
    # A panel strip along the top of the screen holds the tray, as on most desktops.
    case $host in
        stalonetray)
            DISPLAY=":$display" stalonetray --geometry 6x1+1100+0 --icon-size 24 --background "$colour" \
                --kludges force_icons_size >/dev/null 2>&1 &
            ;;
        wmsystemtray)
            DISPLAY=":$display" wmsystemtray --non-wmaker --bgcolor "$colour" -geometry +1200+0 >/dev/null 2>&1 &
            ;;
    esac
    tray=$!
    sleep 1

    status=0
    DISPLAY=":$display" QT_QPA_PLATFORM=xcb ASHVAULT_TEST_TMPDIR="$build/test-homes" \
        timeout 120 "$build/bin/app_traygallery" "$out/$panel" || status=$?

    kill "$tray" "$xvfb" 2>/dev/null || true
    wait "$tray" "$xvfb" 2>/dev/null || true
    if [ "$status" -ne 0 ]; then
        echo "the gallery failed on the $panel panel ($status)" >&2
        exit "$status"
    fi
done
echo "Pictures in $out"
