#!/usr/bin/env bash
# Fails when game code names a stand-in internal: the engine's private members and helpers, the harness,
# the engine's private headers, or the deprecated Image::create. The game must build against the binding
# layer alone. Arguments: the folders to check (default: src).
set -euo pipefail
cd "$(dirname "$0")/.."
dirs=("$@")
if [ ${#dirs[@]} -eq 0 ]; then
	dirs=(src)
fi

# One rule a line: a pattern (extended regex), @@, and what it names.
rules=(
	'\b_standin_[A-Za-z0-9_]*@@a stand-in member or helper'
	'\b_Standin[A-Za-z0-9_]*@@a stand-in type'
	'\bcall_with\b@@a stand-in call (use call or callv)'
	'\bstandin(_detail)?::@@the stand-in namespace'
	'\bSTANDIN_[A-Z_]+@@a stand-in macro'
	'#[[:space:]]*include[[:space:]]*[<"]standin/@@the test harness'
	'#[[:space:]]*include[[:space:]]*"(core|scene|servers)/@@a private engine header'
	'\bImage::create[[:space:]]*\(@@the deprecated Image::create (use Image::create_empty)'
)

found=0
for dir in "${dirs[@]}"; do
	if [ ! -d "$dir" ]; then
		echo "check_sealed: no folder $dir" >&2
		exit 2
	fi
	for rule in "${rules[@]}"; do
		pattern=${rule%%@@*}
		what=${rule#*@@}
		while IFS= read -r hit; do
			file=${hit%%:*}
			rest=${hit#*:}
			echo "$file:${rest%%:*}: names $what: ${rest#*:}"
			found=1
		done < <(grep -rnoE --include='*.cpp' --include='*.h' --include='*.hpp' "$pattern" "$dir" || true)
	done
done
if [ "$found" -ne 0 ]; then
	echo "sealed: game code reaches into the stand-in" >&2
	exit 1
fi
echo "sealed: ${dirs[*]} uses the binding layer only"
