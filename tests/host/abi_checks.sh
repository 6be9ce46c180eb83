#!/usr/bin/env bash
# The library built on the official binding layer, loaded through the engine's C interface alone
# (mirkel_host --abi-check): its registrations, and the engine versions it accepts.
# Outputs are searched from here-strings, never through a pipe into grep -q (see host_checks.sh).
# Usage: abi_checks.sh HOST_BINARY OFFICIAL_LIBRARY
set -uo pipefail

host=${1:?usage: abi_checks.sh HOST_BINARY OFFICIAL_LIBRARY}
library=${2:?usage: abi_checks.sh HOST_BINARY OFFICIAL_LIBRARY}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
	echo "abi_checks: FAIL: $*" >&2
	exit 1
}

# Loads cleanly and registers what the stand-in build registers, member for member.
members=$("$host" --abi-check "$library" --members 2>"$scratch/check.err") ||
	fail "--abi-check $library exited with $?: $(cat "$scratch/check.err")"
classes=$(grep -v '^ ' <<<"$members")
count=$(grep -c . <<<"$classes")
[ "$count" -eq 159 ] || fail "--abi-check printed $count classes, expected 159"
[ "$(head -n 1 <<<"$classes")" = "Interactable Node3D" ] || fail "the first class is '$(head -n 1 <<<"$classes")', expected 'Interactable Node3D'"
[ "$(tail -n 1 <<<"$classes")" = "UpdateManager CanvasLayer" ] || fail "the last class is '$(tail -n 1 <<<"$classes")', expected 'UpdateManager CanvasLayer'"
abstract=$(awk '/^[^ ]/ { name = $1 } /^  level .*, abstract/ { print name }' <<<"$members")
[ "$abstract" = "Interactable" ] || fail "the abstract classes are '$abstract', expected Interactable alone"

# Every class under its engine base.
tally=$(awk '{ print $2 }' <<<"$classes" | sort | uniq -c | awk '{ print $2 "=" $1 }' | tr '\n' ' ')
[ "$tally" = "CanvasLayer=4 CharacterBody3D=1 Interactable=62 Node=3 Node3D=87 RigidBody3D=1 StaticBody3D=1 " ] ||
	fail "the bases are $tally"
for pair in "HUDClock CanvasLayer" "GameDirector CanvasLayer" "PauseMenu CanvasLayer" "UpdateManager CanvasLayer" \
	"Ambience Node" "SaveSystem Node" "FishingSystem Node" "Player CharacterBody3D" "IceSurface StaticBody3D" "SoccerBall RigidBody3D"; do
	grep -qx "$pair" <<<"$classes" || fail "no class '$pair'"
done

# The eight classes that bind an engine virtual answer the engine for it, and no other class does.
overrides=$(awk '/^[^ ]/ { name = $1 } /^  overrides / { print name " " $2 }' <<<"$members" | tr '\n' ',')
[ "$overrides" = "Player _input,CabinDoor _process,ShutterWindow _process,Chest _process,Well _process,BerryBush _process,FootprintManager _process,SoccerBall _physics_process," ] ||
	fail "the engine virtuals answered are $overrides"

# An engine older than 4.3.0 is refused with the binding layer's own message, and nothing registers.
out=$("$host" --engine-version 4.2.9 --abi-check "$library" 2>"$scratch/old.err")
code=$?
[ "$code" -eq 1 ] || fail "--engine-version 4.2.9 exited with $code"
[ -z "$out" ] || fail "--engine-version 4.2.9 printed classes: $(head -n 3 <<<"$out")"
grep -q '^ERROR: Cannot load a GDExtension built for Godot 4.3.0 using an older version of Godot (4.2.9)\.$' "$scratch/old.err" ||
	fail "--engine-version 4.2.9 did not show the binding layer's refusal: $(cat "$scratch/old.err")"
grep -q 'refused to load, and nothing was registered' "$scratch/old.err" ||
	fail "--engine-version 4.2.9 did not say that nothing was registered: $(cat "$scratch/old.err")"

for version in 4.3.0 5.0.0; do
	out=$("$host" --engine-version "$version" --abi-check "$library" 2>"$scratch/version.err") ||
		fail "--engine-version $version exited with $?: $(cat "$scratch/version.err")"
	count=$(grep -c . <<<"$out")
	[ "$count" -eq 159 ] || fail "--engine-version $version printed $count classes, expected 159"
done

echo "abi_checks: $library loads through the C interface and matches the stand-in build"
