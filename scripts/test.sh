#!/usr/bin/env bash
# Builds everything and runs every test: formatting, the default build, then the sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
scripts/check_format.sh
scripts/check_sealed.sh

jobs=$(nproc)
for preset in default sanitize; do
	echo "== $preset build"
	cmake --preset "$preset" >/dev/null
	cmake --build --preset "$preset" -j "$jobs"
	echo "== $preset tests"
	ctest --preset "$preset" -j "$jobs"
done
