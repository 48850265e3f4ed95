#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Ashvault developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Sets up, builds and starts Ashvault. Without a display it starts a virtual one
# (Xvfb) with a tray host, so the application has somewhere to put its icon.
set -euo pipefail
# A tray host for the virtual display.
export ASHVAULT_EXTRA_PACKAGES="wmsystemtray"
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    display=":${ASHVAULT_DISPLAY:-77}"
    Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp & pids+=($!)
    export DISPLAY="$display"
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
    wmsystemtray -display "$DISPLAY" >/dev/null 2>&1 & pids+=($!)
    echo "No display: running on virtual display $DISPLAY with a tray host."
fi
"$build/bin/ashvault" "$@" & app=$!
trap 'kill -TERM $app 2>/dev/null || true; wait $app; cleanup' INT TERM
wait $app
