#!/usr/bin/env bash
# Builds (optimised) and runs the benchmarks; each line prints a ratio against its anchor.
set -euo pipefail
export ASHVAULT_BUILD_DIR="${ASHVAULT_BUILD_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build-release}"
export ASHVAULT_BUILD_TYPE=Release
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
"$build/bin/ashvault_bench"
"$build/bin/ashvault_bench_mainwindow"
