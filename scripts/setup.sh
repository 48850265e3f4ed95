#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Ashvault developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs what the build needs (Debian 12) when it is missing, then configures and
# builds into build/ (or $ASHVAULT_BUILD_DIR). Sourced by run.sh and test.sh.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ASHVAULT_BUILD_DIR:-$root/build}"

# What building and testing need; run.sh adds what a virtual desktop needs.
packages=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-webengine-dev libgl-dev
          ccache clang-format xvfb xauth util-linux xdg-utils fonts-dejavu-core adwaita-icon-theme
          dbus desktop-file-utils libglib2.0-bin appstream man-db dpkg-dev file xdotool x11-utils wmsystemtray xfonts-base curl reuse lintian qt6-l10n-tools qt6-translations-l10n
          openbox at-spi2-core python3-pyatspi ${ASHVAULT_EXTRA_PACKAGES:-})
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake_args=(-G Ninja -DCMAKE_BUILD_TYPE="${ASHVAULT_BUILD_TYPE:-RelWithDebInfo}" -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# Checkouts in different folders share one compiler cache.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
[ "${ASHVAULT_WERROR:-0}" = 1 ] && cmake_args+=(-DASHVAULT_WERROR=ON)
[ "${ASHVAULT_SANITIZE:-0}" = 1 ] && cmake_args+=(-DASHVAULT_SANITIZE=ON)
cmake -S "$root" -B "$build" "${cmake_args[@]}" >/dev/null
cmake --build "$build" -- -j"$(nproc)"
