#!/usr/bin/env bash
# The library check passes a library that needs only the runtimes and exports the entry, and names the
# fault in each broken one (library/: "// expect:" the line it must print, "// link:" extra link flags).
# Argument: the C++ compiler.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
check="$here/../../scripts/check_library.sh"
cxx=${1:-c++}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

for file in "$here"/library/*.cpp; do
	name=$(basename "$file" .cpp)
	expect=$(sed -n 's|^// expect: ||p' "$file")
	read -ra flags <<<"$(sed -n 's|^// link: ||p' "$file")"
	lib="$work/lib$name.so"
	if ! "$cxx" -std=c++17 -shared -fPIC -fvisibility=hidden -o "$lib" "$file" "${flags[@]}" 2>"$work/err"; then
		echo "FAIL $name: the fixture does not build:"
		cat "$work/err"
		failures=$((failures + 1))
		continue
	fi
	out=$("$check" "$lib" 2>&1)
	status=$?
	if [ -z "$expect" ]; then
		if [ "$status" -ne 0 ]; then
			echo "FAIL $name: rejected:"
			echo "$out"
			failures=$((failures + 1))
		fi
	elif [ "$status" -ne 1 ]; then
		echo "FAIL $name: exit $status, expected 1"
		failures=$((failures + 1))
	elif ! grep -qF "$lib: $expect" <<<"$out"; then
		echo "FAIL $name: expected a line \"$expect\", got:"
		echo "$out"
		failures=$((failures + 1))
	fi
done

if [ "$("$check" "$work/missing.so" >/dev/null 2>&1; echo $?)" -ne 2 ]; then
	echo "FAIL a missing library is not an error"
	failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then
	exit 1
fi
echo "check_library: all fixture cases behave"
