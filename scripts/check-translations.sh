#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Ashvault developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Fails when a text the sources mark for translation is missing from a catalogue under
# translations/ or unfinished there: each catalogue is brought up to date with the sources
# in a scratch copy (as `ninja ashvault_lupdate` would), and the copy may hold no
# unfinished entry. The English catalogue holds the plural forms only.
#   scripts/check-translations.sh LUPDATE SCRATCH_DIR
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
lupdate="$1"
scratch="$2"
rm -rf "$scratch"
mkdir -p "$scratch"
status=0
for ts in "$root"/translations/*.ts; do
    name="$(basename "$ts")"
    copy="$scratch/$name"
    cp "$ts" "$copy"
    options=(-silent -locations none -no-obsolete)
    [[ "$name" == *_en.ts ]] && options+=(-pluralonly)
    "$lupdate" "${options[@]}" "$root/src" -ts "$copy"
    # The source texts of the messages left unfinished (new or changed in the sources).
    unfinished="$(awk '/<source>/ { source = $0 } /type="unfinished"/ { print source }' "$copy" |
        sed -e 's/^ *<source>//' -e 's/<\/source>$//')"
    if [ -n "$unfinished" ]; then
        echo "$name: $(grep -c . <<<"$unfinished") text(s) not translated (run \`ninja ashvault_lupdate\` and translate them):"
        sed 's/^/  /' <<<"$unfinished"
        status=1
    fi
done
[ "$status" -eq 0 ] && echo "every marked text is translated in every catalogue"
exit "$status"
