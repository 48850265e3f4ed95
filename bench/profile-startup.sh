#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Ashvault developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Profiles the real binary's start-up pass with linux-perf: COUNT one-byte files in
# the Trash of a throw-away home, backup switched on; the run ends once the settings
# file records every item. Prints the wall time and the top of the profile.
#   bench/profile-startup.sh BUILD/bin/ashvault [COUNT] [PERF_DATA]
set -euo pipefail
binary=$(realpath "${1:?usage: profile-startup.sh ASHVAULT [COUNT] [PERF_DATA]}")
count=${2:-5000}
data=${3:-$PWD/ashvault-startup.perf.data}
limit=${ASHVAULT_PROFILE_LIMIT:-300} # seconds

home=$(mktemp -d "${TMPDIR:-/tmp}/ashvault-profile-XXXXXX")
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
       XDG_STATE_HOME=$home/.local/state XDG_CACHE_HOME=$home/.cache XDG_RUNTIME_DIR=$home/runtime \
       QT_QPA_PLATFORM=offscreen
unset DBUS_SESSION_BUS_ADDRESS
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME/Trash/files" "$XDG_DATA_HOME/Trash/info" "$XDG_STATE_HOME" \
         "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME/Trash" "$XDG_DATA_HOME/Trash/files" "$XDG_DATA_HOME/Trash/info"
prefs=$XDG_CONFIG_HOME/io.ashvault.Ashvault.plist
cat > "$prefs" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
	<dict>
		<key>BackupStatus</key>
		<integer>1</integer>
		<key>FirstStart</key>
		<integer>1</integer>
	</dict>
</plist>
PLIST
(cd "$XDG_DATA_HOME/Trash/files" && seq -f 'item %g.txt' 1 "$count" | xargs -d '\n' sh -c 'for f; do printf x > "$f"; done' sh)
sleep 1.2 # older than the pass's settle time

recorded() { grep -c '<string>.*__item [0-9]*\.txt</string>' "$prefs" 2>/dev/null || true; }
start=$(date +%s.%N)
# Release builds keep no frame pointers: call chains come from DWARF unwinding.
perf record -q -F "${ASHVAULT_PROFILE_FREQUENCY:-400}" --call-graph dwarf,16384 -o "$data" -- "$binary" 2>/dev/null &
perf_pid=$!
while [ "$(recorded)" -lt "$count" ]; do
    sleep 0.2
    if (($(date +%s) - ${start%.*} > limit)); then
        echo "stopped after ${limit} s with $(recorded) of $count recorded"
        break
    fi
done
end=$(date +%s.%N)
app_pid=$(pgrep -P "$perf_pid" -x ashvault || true)
[ -n "$app_pid" ] && kill -TERM "$app_pid"
wait "$perf_pid" || true
echo "start-up pass over $count one-byte files: $(awk "BEGIN { printf \"%.2f\", $end - $start }") s until all were recorded in the settings file (includes start-up and the settings file's write delay)"
echo "== where the time goes, callers included (perf report --children)"
perf report -i "$data" --stdio --children --percent-limit 3 --sort symbol -g none 2>/dev/null |
    grep -v '^#' | grep -v '^$' | cut -c1-160 | head -"${ASHVAULT_PROFILE_LINES:-60}"
echo "== by function itself (perf report --no-children)"
perf report -i "$data" --stdio --no-children --percent-limit 1.5 --sort dso,symbol -g none 2>/dev/null |
    grep -v '^#' | grep -v '^$' | cut -c1-160 | head -"${ASHVAULT_PROFILE_LINES:-60}"
