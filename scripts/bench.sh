#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Ashvault developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds (optimised) and runs the benchmarks; each line prints a case beside its anchor,
# measured in the same run, and the ratio. Nothing here asserts a time.
#   scripts/bench.sh            every case
#   scripts/bench.sh CASE [N]   one case of bench_engine.cpp (size, startup N, startup-journalled N,
#                               disks N, unchanged, trim, remove, copy, clone, restore, store,
#                               memory, webview, watch, log, flush)
# The clone cases need btrfs-progs or xfsprogs (installed here when missing) and root
# for the loop mount; without them they say so and are skipped.
set -euo pipefail
export ASHVAULT_BUILD_DIR="${ASHVAULT_BUILD_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build-release}"
export ASHVAULT_BUILD_TYPE=Release
export ASHVAULT_EXTRA_PACKAGES="${ASHVAULT_EXTRA_PACKAGES:-} btrfs-progs xfsprogs"
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
"$build/bin/ashvault_bench" "$@"
if (($# == 0)); then
    "$build/bin/ashvault_bench_mainwindow"
    "$build/bin/ashvault_bench_rtfreader"
fi
