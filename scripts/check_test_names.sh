#!/usr/bin/env bash
# Fails when a class the library registers has no test file named for it: tests/src mirrors src, so the
# tests of src/props/wish_lantern_dock.h stand in tests/src/props/test_wish_lantern_dock.cpp (or, for a
# class spread over several files, test_wish_lantern_dock_<part>.cpp, also in a folder of the class's
# name), and that file names the class. A few classes are tested with their family in one file, listed
# below; a row for a class that is no longer registered fails too.
set -euo pipefail
cd "$(dirname "$0")/.."

# class @@ the family's file under tests/src
families=(
	'Bird@@entities/test_birds.cpp'
	'BirdFeeder@@entities/test_birds.cpp'
	'DockGull@@entities/test_birds.cpp'
	'HeronPond@@entities/test_birds.cpp'
	'OwlPerch@@entities/test_birds.cpp'
	'Beehive@@entities/test_insects.cpp'
	'ButterflySwarm@@entities/test_insects.cpp'
	'DockMoths@@entities/test_insects.cpp'
	'DragonflySwarm@@entities/test_insects.cpp'
	'BeachShell@@props/test_shell_field.cpp'
	'ShipPart@@props/test_ship_quest.cpp'
	'SoccerBall@@props/test_soccer.cpp'
	'SoccerField@@props/test_soccer.cpp'
	'CampGear@@props/test_decor_set.cpp'
	'DoorstepBox@@props/test_decor_set.cpp'
	'EntrywayShelf@@props/test_decor_set.cpp'
	'FishingGear@@props/test_decor_set.cpp'
	'HearthTools@@props/test_quiet_decor.cpp'
	'KitchenPantry@@props/test_quiet_decor.cpp'
	'PathTrinkets@@props/test_quiet_decor.cpp'
	'PicnicFood@@props/test_quiet_decor.cpp'
	'PlantStand@@props/test_quiet_decor.cpp'
	'TabletopGames@@props/test_still_props.cpp'
	'WinterGear@@props/test_still_props.cpp'
	'WoodenToys@@props/test_still_props.cpp'
	'WritingDesk@@props/test_still_props.cpp'
)

mapfile -t classes < <(grep -oE 'GDREGISTER_[A-Z_]*CLASS\([A-Za-z0-9_]+\)' src/register_types.cpp | sed -E 's/.*\((.*)\)/\1/')
if [ ${#classes[@]} -eq 0 ]; then
	echo "check_test_names: no registered class found in src/register_types.cpp" >&2
	exit 2
fi

# The header that declares each class, read once.
declare -A header_of
while IFS=: read -r file name; do
	header_of[$name]=$file
done < <(grep -roE --include='*.h' 'GDCLASS\([A-Za-z0-9_]+' src | sed -E 's/GDCLASS\(//')

family_of() {
	local row
	for row in "${families[@]}"; do
		if [ "${row%%@@*}" = "$1" ]; then
			echo "${row#*@@}"
			return
		fi
	done
}

found=0
for class in "${classes[@]}"; do
	header=${header_of[$class]:-}
	if [ -z "$header" ]; then
		echo "check_test_names: $class is registered but no header under src declares it"
		found=1
		continue
	fi
	folder=$(dirname "${header#src/}")
	snake=$(echo "$class" | sed -E 's/([A-Z]+)([A-Z][a-z])/\1_\2/g; s/([a-z0-9])([A-Z])/\1_\2/g' | tr '[:upper:]' '[:lower:]')
	family=$(family_of "$class")
	candidates=()
	if [ -n "$family" ]; then
		candidates=("tests/src/$family")
	else
		shopt -s nullglob
		candidates=(tests/src/"$folder"/test_"$snake".cpp tests/src/"$folder"/test_"$snake"_*.cpp tests/src/"$folder"/"$snake"/test_"$snake"*.cpp)
		shopt -u nullglob
	fi
	named=0
	for file in "${candidates[@]}"; do
		if [ -f "$file" ] && grep -qw "$class" "$file"; then
			named=1
			break
		fi
	done
	if [ "$named" -eq 0 ]; then
		if [ -n "$family" ]; then
			echo "check_test_names: $class: its family's file tests/src/$family does not name it"
		else
			echo "check_test_names: $class ($header): no tests/src/$folder/test_$snake.cpp names it"
		fi
		found=1
	fi
done

for row in "${families[@]}"; do
	if ! printf '%s\n' "${classes[@]}" | grep -qx "${row%%@@*}"; then
		echo "check_test_names: the family row of ${row%%@@*} names a class that is not registered"
		found=1
	fi
done
exit "$found"
