#!/usr/bin/env bash
# Builds everything and runs every test: formatting, the default build, then the sanitizer build, and
# beside them the library for Godot against the official binding layer.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
scripts/check_format.sh
scripts/check_sealed.sh
scripts/check_test_names.sh

jobs=$(nproc)

# The shipped library: it must compile warning-free against the official layer, link with nothing left
# undefined but the C and C++ runtimes and export its entry. It is built in a folder of its own, so it
# never replaces the stand-in's library of the same name in game/bin, at a lower priority beside the
# stand-in builds, without the debug information that takes a quarter of its compile time; configuring
# first fails at once when the tree is missing.
official_game=$PWD/build/official/game
official_library=$official_game/bin/libmirkel.linux.template_debug.x86_64.so
echo "== official build (in the background)"
no_debug_info="-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG"
cmake --preset official -DMIRKEL_GAME_DIR="$official_game" "$no_debug_info" >/dev/null
official_log=build/official/test.log
setsid nice -n 10 bash -c 'cmake --build --preset official -j "$1" && scripts/check_library.sh "$2"' official "$jobs" "$official_library" >"$official_log" 2>&1 &
official=$!
trap 'kill -- -"$official" 2>/dev/null || true' EXIT

# The tests need no debug information: the default build goes without it and the sanitizer build keeps
# line tables alone, enough for its reports to name file and line; together that is about a third of
# their compile time. A developer's next `cmake --preset` puts the presets' own flags back.
declare -A test_flags=([default]="$no_debug_info" [sanitize]="-DCMAKE_CXX_FLAGS_DEBUG=-g1")
for preset in default sanitize; do
	cmake --preset "$preset" "${test_flags[$preset]}" >/dev/null
done

echo "== default build"
cmake --build --preset default -j "$jobs"

# The sanitizer build runs beside the default tests, whose last long entries leave most cores idle.
echo "== sanitize build (beside the default tests)"
sanitize_log=build/sanitize/test.log
setsid cmake --build --preset sanitize -j "$jobs" >"$sanitize_log" 2>&1 &
sanitize=$!
trap 'kill -- -"$official" -"$sanitize" 2>/dev/null || true' EXIT
echo "== default tests"
ctest --preset default -j "$jobs"
if ! wait "$sanitize"; then
	cat "$sanitize_log"
	echo "sanitize build: failed" >&2
	exit 1
fi
tail -n 1 "$sanitize_log"
echo "== sanitize tests"
ctest --preset sanitize -j "$jobs"

echo "== official build"
if ! wait "$official"; then
	cat "$official_log"
	echo "official build: failed" >&2
	exit 1
fi
tail -n 1 "$official_log"

# The shipped library loaded through the engine's C interface alone, by the default build's host, and
# compared with what the stand-in build registers.
echo "== official library through the C interface"
tests/host/abi_checks.sh build/default/mirkel_host "$official_library"
