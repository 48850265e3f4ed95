#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Ashvault developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Formats the C++ sources with the committed .clang-format.
#   scripts/format.sh           formats the files changed since main's upstream (or HEAD)
#   scripts/format.sh --all     formats every tracked source
#   scripts/format.sh --check   lists the tracked sources that differ and fails if any does
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
clang_format="${CLANG_FORMAT:-clang-format}"
mode="${1:-changed}"
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "not a git checkout: nothing to format" >&2
    exit 77
fi
case "$mode" in
--all | --check) mapfile -t files < <(git ls-files -- '*.cpp' '*.h') ;;
changed) mapfile -t files < <({ git diff --name-only --diff-filter=d HEAD -- '*.cpp' '*.h'
                               git ls-files --others --exclude-standard -- '*.cpp' '*.h'; } | sort -u) ;;
*) echo "usage: $0 [--all | --check]" >&2; exit 2 ;;
esac
((${#files[@]})) || exit 0
if [ "$mode" = --check ]; then
    bad=()
    for f in "${files[@]}"; do
        "$clang_format" --style=file --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
    done
    if ((${#bad[@]})); then
        printf 'not formatted with .clang-format (run scripts/format.sh --all):\n' >&2
        printf '  %s\n' "${bad[@]}" >&2
        exit 1
    fi
    exit 0
fi
"$clang_format" --style=file -i "${files[@]}"
