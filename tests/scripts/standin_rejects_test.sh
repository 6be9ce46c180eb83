#!/usr/bin/env bash
# Game code that names something the official binding layer lacks fails to compile against the stand-in,
# as it fails against the official layer; game code that keeps to the binding layer compiles on both.
# Arguments: the compiler, the stand-in's include folder, and optionally a godot-cpp tree (its half is
# skipped, with a note, when the tree is missing).
set -uo pipefail
if [ $# -lt 2 ]; then
	echo "usage: standin_rejects_test.sh COMPILER STANDIN_INCLUDE [GODOT_CPP_DIR]" >&2
	exit 2
fi
cxx=$1
standin=$2
official=${3:-}
here="$(cd "$(dirname "$0")" && pwd)"
fixtures="$here/standin_only"
common=(-std=c++17 -fsyntax-only -Wall -Wextra -Werror)

layers=(standin)
if [ -n "$official" ] && [ -d "$official/gen/include" ]; then
	layers+=(official)
else
	echo "note: no godot-cpp tree with generated bindings at '${official}'; checking the stand-in only"
fi

compile() {
	local layer=$1 file=$2
	if [ "$layer" = standin ]; then
		"$cxx" "${common[@]}" -I "$standin" "$file" 2>&1
	else
		"$cxx" "${common[@]}" -DGDEXTENSION -DTHREADS_ENABLED -DDEBUG_ENABLED -DDEBUG_METHODS_ENABLED \
			-isystem "$official/include" -isystem "$official/gen/include" -isystem "$official/gdextension" "$file" 2>&1
	fi
}

# Four cases compile at a time, each into files of its own: its output, then its exit status.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
running=0
for layer in "${layers[@]}"; do
	for file in "$fixtures"/accepted/*.cpp "$fixtures"/rejected/*.cpp; do
		case=$(basename "$(dirname "$file")")_$(basename "$file")
		if [ "$running" -ge 4 ]; then
			wait -n
			running=$((running - 1))
		fi
		running=$((running + 1))
		(
			compile "$layer" "$file" >"$work/$layer.$case.out"
			echo $? >"$work/$layer.$case.status"
		) &
	done
done
wait

failures=0
for layer in "${layers[@]}"; do
	for file in "$fixtures"/accepted/*.cpp; do
		name=$(basename "$file")
		if [ "$(cat "$work/$layer.accepted_$name.status")" -ne 0 ]; then
			echo "FAIL $name does not compile against the $layer layer:"
			head -n 20 "$work/$layer.accepted_$name.out"
			failures=$((failures + 1))
		fi
	done
	for file in "$fixtures"/rejected/*.cpp; do
		name=$(basename "$file")
		expect=$(sed -n 's|^// expect: ||p' "$file")
		if [ "$(cat "$work/$layer.rejected_$name.status")" -eq 0 ]; then
			echo "FAIL $name compiles against the $layer layer"
			failures=$((failures + 1))
		elif ! grep -qE "$expect" "$work/$layer.rejected_$name.out"; then
			echo "FAIL $name fails against the $layer layer, but not on \"$expect\":"
			head -n 20 "$work/$layer.rejected_$name.out"
			failures=$((failures + 1))
		fi
	done
done

if [ "$failures" -ne 0 ]; then
	exit 1
fi
echo "standin_rejects: the ${layers[*]} layer(s) reject every stand-in-only name and accept the binding layer's"
