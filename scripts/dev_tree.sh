#!/bin/sh
# Set up a private build tree for parallel work: build/NAME with its own game folder, whose bin/ is
# real and whose other entries link to game/. Prints the build directory.
#   scripts/dev_tree.sh NAME && cmake --build build/NAME
set -eu
name=${1:?usage: scripts/dev_tree.sh NAME}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/$name"
game="$build/game"
mkdir -p "$game/bin"
for entry in "$root"/game/* "$root"/game/.[!.]*; do
	[ -e "$entry" ] || continue
	base=$(basename "$entry")
	[ "$base" = bin ] && continue
	[ -e "$game/$base" ] || ln -s "$entry" "$game/$base"
done
if [ ! -f "$build/build.ninja" ]; then
	cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRKEL_WERROR=ON \
		-DMIRKEL_TARGET=template_debug -DMIRKEL_GAME_DIR="$game" >/dev/null
fi
echo "$build"
