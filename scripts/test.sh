#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Ashvault developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Sets up, builds and runs every test (offscreen, each in a temporary home).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
cd "$build"
ctest --output-on-failure --no-tests=error -j"$(nproc)" "$@"
