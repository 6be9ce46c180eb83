#!/usr/bin/env bash
# Fails unless LIBRARY is loadable by the engine on its own: it needs nothing but the C and C++ runtimes
# (libc, libm, libstdc++, libgcc), every symbol it leaves undefined is one of theirs, and it exports the
# entry function named in mirkel.gdextension.
set -euo pipefail
if [ $# -ne 1 ]; then
	echo "usage: check_library.sh LIBRARY" >&2
	exit 2
fi
lib=$1
if [ ! -f "$lib" ]; then
	echo "check_library: no library $lib" >&2
	exit 2
fi
entry=mirkel_library_init
runtimes='^(libc\.so\.6|libm\.so\.6|libstdc\+\+\.so\.6|libgcc_s\.so\.1|ld-linux-x86-64\.so\.2)$'
# Weak references the toolchain leaves unresolved on purpose (thread-local init hooks among them).
weak_ok='^(_ITM_deregisterTMCloneTable|_ITM_registerTMCloneTable|__gmon_start__|__cxa_finalize(@.*)?|_ZTH.*)$'

failed=0
while read -r needed; do
	if ! grep -qE "$runtimes" <<<"$needed"; then
		echo "$lib: needs $needed"
		failed=1
	fi
done < <(readelf -d "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')

while read -r kind name; do
	if grep -qE '@(GLIBC|GLIBCXX|CXXABI|GCC)_' <<<"$name"; then
		continue
	fi
	if [ "$kind" != U ] && grep -qE "$weak_ok" <<<"$name"; then
		continue
	fi
	echo "$lib: leaves $name undefined"
	failed=1
done < <(nm -D --undefined-only "$lib" | awk '{print $1, $2}')

if ! nm -D --defined-only "$lib" | grep -qE "^[0-9a-f]+ T $entry$"; then
	echo "$lib: does not export $entry"
	failed=1
fi

if [ "$failed" -ne 0 ]; then
	echo "check_library: $lib would not load in the engine" >&2
	exit 1
fi
echo "check_library: $lib needs only the C and C++ runtimes and exports $entry"
