#!/usr/bin/env bash
# Checks of the host's command line against the built game library.
# Usage: host_checks.sh HOST_BINARY GAME_LIBRARY
set -uo pipefail

host=${1:?usage: host_checks.sh HOST_BINARY GAME_LIBRARY}
library=${2:?usage: host_checks.sh HOST_BINARY GAME_LIBRARY}

user_dir=$(mktemp -d)
trap 'rm -rf "$user_dir"' EXIT

fail() {
	echo "host_checks: FAIL: $*" >&2
	exit 1
}

# The entry function is exported with C linkage under its plain name.
nm -D --defined-only "$library" | awk '{print $NF}' | grep -qx 'mirkel_library_init' ||
	fail "nm -D $library does not show mirkel_library_init"

# Every class of the registration table, in its order.
classes=$("$host" --user-dir "$user_dir" --classes) || fail "--classes exited with $?"
count=$(printf '%s\n' "$classes" | grep -c .)
[ "$count" -eq 159 ] || fail "--classes printed $count lines, expected 159"
first=$(printf '%s\n' "$classes" | head -n 1)
last=$(printf '%s\n' "$classes" | tail -n 1)
[ "$first" = "Interactable Node3D" ] || fail "--classes starts with '$first', expected 'Interactable Node3D'"
[ "$last" = "UpdateManager CanvasLayer" ] || fail "--classes ends with '$last', expected 'UpdateManager CanvasLayer'"
printf '%s\n' "$classes" | grep -qvE '^[A-Za-z0-9_]+ [A-Za-z0-9_]+$' && fail "--classes printed a line that is not 'Name Base'"

# An engine older than 4.3.0: the entry refuses, nothing is registered, the host says why and fails.
out=$("$host" --user-dir "$user_dir" --engine-version 4.2.0 --classes 2>"$user_dir/old_engine.err")
code=$?
[ "$code" -ne 0 ] || fail "--engine-version 4.2.0 exited with 0"
[ -z "$out" ] || fail "--engine-version 4.2.0 printed classes: $(printf '%s' "$out" | head -n 3)"
grep -q 'Cannot load a GDExtension built for Godot 4.3.0 using an older version of Godot (4.2.0)' "$user_dir/old_engine.err" ||
	fail "--engine-version 4.2.0 did not report the version refusal: $(cat "$user_dir/old_engine.err")"

# A bad command line is refused before anything runs.
"$host" --frames banana >/dev/null 2>&1 && fail "--frames banana was accepted"

echo "host_checks: all passed"
