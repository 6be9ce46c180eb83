#!/usr/bin/env bash
# The seal check passes the clean fixture and catches each leak in the leaky one, naming file and kind.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
check="$here/../../scripts/check_sealed.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

if ! out=$("$check" "$here/sealed/clean" 2>&1); then
	echo "FAIL clean fixture rejected:"
	echo "$out"
	failures=$((failures + 1))
fi

for file in "$here"/sealed/leaky/*; do
	name=$(basename "$file")
	expect=$(sed -n 's|^// expect: ||p' "$file")
	rm -rf "$work/case" && mkdir -p "$work/case" && cp "$file" "$work/case/"
	out=$("$check" "$work/case" 2>&1)
	status=$?
	if [ "$status" -ne 1 ]; then
		echo "FAIL $name: exit $status, expected 1"
		failures=$((failures + 1))
	elif ! grep -q "$name:[0-9]*:.*names $expect" <<<"$out"; then
		echo "FAIL $name: expected a line naming \"$expect\", got:"
		echo "$out"
		failures=$((failures + 1))
	fi
done

if [ "$("$check" "$work/missing" >/dev/null 2>&1; echo $?)" -ne 2 ]; then
	echo "FAIL a missing folder is not an error"
	failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then
	exit 1
fi
echo "check_sealed: all fixture cases behave"
