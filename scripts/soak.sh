#!/usr/bin/env bash
# Plays the whole main scene under the address and undefined-behaviour sanitizers for three in-game days
# and more (a day is 14 400 frames), with scripted input that walks, runs into the lake and swims, jumps,
# rolls, turns the camera and uses whatever is in reach with E and the gamepad's A, while the sky runs its
# weather on its own. The run then closes through the window, as a player would, and a fresh run loads
# the save it wrote. Fails on a crash, a non-zero exit, any sanitizer report, or a save that does not load.
# Usage: scripts/soak.sh [FRAMES]   (default 43 500)
set -euo pipefail
cd "$(dirname "$0")/.."

frames=${1:-43500}
[[ "$frames" =~ ^[0-9]+$ ]] && [ "$frames" -ge 1 ] || { echo "soak: FRAMES must be a positive whole number" >&2; exit 2; }

scripts/deps.sh
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$(nproc)" --target mirkel mirkel_host

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
host=build/sanitize/mirkel_host
user_dir="$work/user"
mkdir -p "$user_dir"

# One minute of play, repeated: out to the lake and a swim, back ashore, strafes, jumps, rolls, camera
# turns, the map opened and closed, a firework, and E and A pressed every few seconds on the way.
script="$work/input.txt"
awk -v frames="$frames" 'BEGIN {
	cycle = 3600
	for (start = 0; start < frames; start += cycle) {
		t = start
		printf "%d press action move_back\n", t
		for (k = 1; k <= 5; k++) {
			printf "%d press action interact\n%d release action interact\n", t + 60 * k, t + 60 * k + 6
		}
		printf "%d release action move_back\n", t + 420
		# In the water: kick up, swim on, turn.
		for (k = 0; k < 4; k++) {
			j = t + 440 + 90 * k
			printf "%d press action jump\n%d release action jump\n", j, j + 20
		}
		printf "%d press action move_left\n%d release action move_left\n", t + 800, t + 980
		printf "%d press action camera_left\n%d release action camera_left\n", t + 1000, t + 1060
		# Ashore again, using what is near with E and the pad.
		printf "%d press action move_forward\n", t + 1100
		for (k = 1; k <= 6; k++) {
			e = t + 1100 + 70 * k
			printf "%d press action interact\n%d release action interact\n", e, e + 6
			printf "%d press joy 0 A\n%d release joy 0 A\n", e + 30, e + 36
		}
		printf "%d release action move_forward\n", t + 1560
		printf "%d press action jump\n%d release action jump\n", t + 1580, t + 1600
		printf "%d press action roll\n%d release action roll\n", t + 1640, t + 1650
		printf "%d press action move_right\n%d release action move_right\n", t + 1700, t + 1900
		printf "%d press action camera_right\n%d release action camera_right\n", t + 1920, t + 1980
		printf "%d axis 0 LEFT_Y 0.8\n%d axis 0 LEFT_Y 0\n", t + 2000, t + 2300
		for (k = 0; k < 8; k++) {
			e = t + 2320 + 60 * k
			printf "%d press action interact\n%d release action interact\n", e, e + 6
			printf "%d press joy 0 A\n%d release joy 0 A\n", e + 30, e + 36
		}
		printf "%d press action map_toggle\n%d release action map_toggle\n", t + 2800, t + 2806
		printf "%d press action map_toggle\n%d release action map_toggle\n", t + 2900, t + 2906
		printf "%d press action firework\n%d release action firework\n", t + 3000, t + 3006
		# Stand still for a while: seats and rides end on their own or with the next press.
		printf "%d press action interact\n%d release action interact\n", t + 3400, t + 3406
	}
}' >"$script"

check_log() {
	if grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|SUMMARY: (AddressSanitizer|UndefinedBehaviorSanitizer)' "$1"; then
		echo "soak: FAIL: a sanitizer reported during $2:" >&2
		grep -m 20 -E 'ERROR:|runtime error:|SUMMARY:|^    #[0-9]' "$1" >&2
		exit 1
	fi
}

echo "== soak: $frames frames under the sanitizers"
set +e
"$host" --user-dir "$user_dir" --frames "$frames" --input "$script" --close >"$work/soak.out" 2>"$work/soak.err"
code=$?
set -e
check_log "$work/soak.err" "the soak run"
[ "$code" -eq 0 ] || { echo "soak: FAIL: the run exited with $code" >&2; tail -n 30 "$work/soak.err" >&2; exit 1; }
summary=$(grep -E '^frames=' "$work/soak.out" | tail -n 1)
echo "soak: $summary"
day=$(sed -n 's/.* day=\([0-9]*\).*/\1/p' <<<"$summary")
min_day=$((1 + frames / 14400))
[ -n "$day" ] && [ "$day" -ge "$min_day" ] || { echo "soak: FAIL: the run ended on day '${day}', expected $min_day or later" >&2; exit 1; }

echo "== soak: a fresh run loads the save"
set +e
"$host" --user-dir "$user_dir" --frames 120 >"$work/load.out" 2>"$work/load.err"
code=$?
set -e
check_log "$work/load.err" "the reload"
[ "$code" -eq 0 ] || { echo "soak: FAIL: the reload exited with $code" >&2; tail -n 30 "$work/load.err" >&2; exit 1; }
loaded=$(grep -E '^frames=' "$work/load.out" | tail -n 1)
echo "soak: $loaded"
loaded_day=$(sed -n 's/.* day=\([0-9]*\).*/\1/p' <<<"$loaded")
[ "$loaded_day" = "$day" ] || { echo "soak: FAIL: the reloaded game is on day '${loaded_day}', the save was written on day $day" >&2; exit 1; }
echo "soak: passed"
