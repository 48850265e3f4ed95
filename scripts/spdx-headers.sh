#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Ashvault developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The tree's licence data, as `reuse lint` reads it.
#   scripts/spdx-headers.sh          adds the copyright and licence header to every tracked file
#                                    that has none, in the comment syntax of the file's kind
#                                    (after a shebang, an XML declaration or a doctype), and
#                                    names the files it changed
#   scripts/spdx-headers.sh --check  runs `reuse lint` (77: reuse missing, or not a git checkout)
# Files that cannot carry a header (pictures, desktop metadata) take theirs from .reuse/dep5
# and are left alone; so is every file that already names its copyright and licence.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# Written without their colon, so that `reuse` does not read these lines as licence data.
copyright_tag="SPDX-FileCopyrightText"
licence_tag="SPDX-License-Identifier"
copyright="${ASHVAULT_COPYRIGHT:-2026 The Ashvault developers}"
licence="GPL-3.0-or-later"

if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "not a git checkout: no tracked files to read" >&2
    exit 77
fi

case "${1:-}" in
--check)
    if ! command -v reuse >/dev/null; then
        echo "reuse is not installed (Debian package reuse): licence data not checked" >&2
        exit 77
    fi
    exec reuse lint
    ;;
"") ;;
*)
    echo "usage: $0 [--check]" >&2
    exit 2
    ;;
esac

# The Files patterns of .reuse/dep5 (a "*" there matches across folders, as in [[ == ]]).
dep5_patterns=()
if [ -f .reuse/dep5 ]; then
    mapfile -t dep5_patterns < <(awk '
        /^Files:/ { infiles = 1; sub(/^Files:/, ""); print; next }
        /^[ \t]/ && infiles { print; next }
        { infiles = 0 }' .reuse/dep5 | tr -s '[:blank:]' '\n' | sed '/^$/d')
fi

covered_by_dep5() {
    local pattern
    for pattern in "${dep5_patterns[@]}"; do
        # shellcheck disable=SC2053 # the pattern is a glob on purpose
        [[ $1 == $pattern ]] && return 0
    done
    return 1
}

# slash (//), hash (#), block (/* */), markup (<!-- -->), roff (.\"), or nothing known.
comment_style() {
    local name="${1##*/}"
    name="${name%.in}"
    if [ "$(head -c 2 "$1")" = '#!' ]; then
        echo hash
        return
    fi
    case "$name" in
    *.cpp | *.cc | *.c | *.h | *.hpp | *.js | *.qml) echo slash ;;
    *.css) echo block ;;
    *.html | *.htm | *.xml | *.ui | *.qrc | *.svg | *.ts | *.plist | *.md) echo markup ;;
    *.[1-9]) echo roff ;;
    CMakeLists.txt | *.cmake | *.sh | *.py | *.service | *.desktop | *.supp | *.yml | *.yaml | *.toml | *.cfg | \
        *.conf | *.ini | .gitignore | .gitattributes | .clang-format | .editorconfig | Makefile | Dockerfile)
        echo hash
        ;;
    *) echo unknown ;;
    esac
}

header() {
    local lines=("$copyright_tag: $copyright" "$licence_tag: $licence")
    case "$1" in
    slash) printf '// %s\n' "${lines[@]}" ;;
    hash) printf '# %s\n' "${lines[@]}" ;;
    roff) printf '.\\" %s\n' "${lines[@]}" ;;
    block) printf '/*\n' && printf ' * %s\n' "${lines[@]}" && printf ' */\n' ;;
    markup) printf '<!--\n' && printf '%s\n' "${lines[@]}" && printf -- '-->\n' ;;
    esac
}

# How many of the file's first lines must stay first: a shebang (and a Python coding line),
# an XML declaration and a doctype, a roff preprocessor line.
preamble_lines() {
    awk -v style="$2" '
        NR == 1 && /^#!/ { n = 1; next }
        NR == n + 1 && style == "hash" && /^#.*coding[:=]/ { n = NR; next }
        NR == n + 1 && style == "markup" && /^<\?xml/ { n = NR; next }
        NR == n + 1 && style == "markup" && /^<!DOCTYPE[^>]*>[ \t]*$/ { n = NR; next }
        NR == 1 && style == "roff" && /^\x27\\"/ { n = 1; next }
        { exit }
        END { print n + 0 }' "$1"
}

changed=()
unknown=()
partial=()
while IFS= read -r -d '' file; do
    if [ ! -f "$file" ] || [ -L "$file" ]; then continue; fi
    case "$file" in LICENSES/* | .reuse/*) continue ;; esac
    covered_by_dep5 "$file" && continue
    # Licence data of its own is never rewritten: whole, it is left alone; in part (say, a
    # stranger's licence without its copyright), it is named, for a person to finish.
    has_copyright=0 has_licence=0
    grep -qF "$copyright_tag:" "$file" && has_copyright=1
    grep -qF "$licence_tag:" "$file" && has_licence=1
    if ((has_copyright && has_licence)); then continue; fi
    if ((has_copyright || has_licence)); then
        partial+=("$file")
        continue
    fi
    style="$(comment_style "$file")"
    if [ "$style" = unknown ]; then
        unknown+=("$file")
        continue
    fi
    keep="$(preamble_lines "$file" "$style")"
    temporary="$(mktemp)"
    {
        head -n "$keep" "$file"
        header "$style"
        # A blank line between the header and what follows, where the syntax does not mind one.
        next_line="$(sed -n "$((keep + 1))p" "$file")"
        case "$style" in slash | hash | block) [ -z "$next_line" ] || echo ;; esac
        tail -n "+$((keep + 1))" "$file"
    } >"$temporary"
    # Written in place, so the file keeps its mode.
    cat "$temporary" >"$file"
    rm -f "$temporary"
    changed+=("$file")
done < <(git ls-files -z)

((${#changed[@]} == 0)) || printf 'header added: %s\n' "${changed[@]}"
status=0
if ((${#unknown[@]})); then
    printf 'no comment syntax known for these; add them to .reuse/dep5 or to %s:\n' "$0" >&2
    printf '  %s\n' "${unknown[@]}" >&2
    status=1
fi
if ((${#partial[@]})); then
    printf 'copyright or licence missing beside the other; left for you to complete:\n' >&2
    printf '  %s\n' "${partial[@]}" >&2
    status=1
fi
exit "$status"
