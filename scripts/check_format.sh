#!/usr/bin/env bash
# Fails when a C++ file differs from what clang-format makes of it.
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=$(command -v clang-format-14 || command -v clang-format)
mapfile -t files < <(git ls-files -co --exclude-standard -- '*.cpp' '*.h' '*.hpp' | grep -v '^build/')
if [ ${#files[@]} -gt 0 ]; then
	"$formatter" --dry-run --Werror "${files[@]}"
fi
echo "format: ${#files[@]} files clean"
