#!/usr/bin/env bash
# Checks of the host's command line against the built game library, in sections of a few host runs each.
# Each section runs on fresh folders of its own, so sections run alone or side by side (one ctest entry
# each) and give what they give in one run of all of them.
# Outputs are searched from here-strings, never through a pipe into grep -q: with pipefail, a grep that
# stops at its first match can leave the writer on a closed pipe and fail a check that passed.
# Usage: host_checks.sh HOST_BINARY GAME_LIBRARY [SECTION ...]   (every section when none is named)
set -uo pipefail

usage="usage: host_checks.sh HOST_BINARY GAME_LIBRARY [SECTION ...]"
host=${1:?$usage}
library=${2:?$usage}
shift 2

game_dir=$(cd "$(dirname "$library")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
section=""
user_dir=""

fail() {
	echo "host_checks: FAIL ($section): $*" >&2
	exit 1
}

# The value of the first query answer named $2 in the host's output $1.
result_of() {
	printf '%s\n' "$1" | sed -n "s/.*\"name\": \"$2\", \"result\": \(.*\)}$/\1/p" | head -n 1
}

# A line the queries in $out must have printed.
expect_line() {
	grep -qF "$1" <<<"$out" || fail "the queries did not print $1: $out"
}

# The mean brightness of a PNG picture, from 0 to 1.
mean_brightness() {
	python3 - "$1" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n"
pos, idat = 8, b""
while pos < len(data):
    length, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if kind == b"IHDR":
        width, height, depth, colour = struct.unpack(">IIBB", body[:10])
    elif kind == b"IDAT":
        idat += body
    pos += 12 + length
assert depth == 8 and colour in (2, 6)
step = 3 if colour == 2 else 4
raw, stride = zlib.decompress(idat), width * step
previous, total = bytearray(stride), 0
for y in range(height):
    kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - step] if i >= step else 0
        b = previous[i]
        c = previous[i - step] if i >= step else 0
        if kind == 1:
            line[i] = (line[i] + a) & 255
        elif kind == 2:
            line[i] = (line[i] + b) & 255
        elif kind == 3:
            line[i] = (line[i] + (a + b) // 2) & 255
        elif kind == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    total += sum(line[i] for i in range(stride) if i % step < 3)
    previous = line
print(total / (width * height * 3 * 255.0))
PY
}

# A saved game at $1 that leaves the player on the dock beside the rowboat.
boat_save() {
	mkdir -p "$1"
	printf '[game]\n\nplayer_saved=true\nplayer_x=-5.6\nplayer_y=-0.2\nplayer_z=-8.0\n' >"$1/savegame.cfg"
}

# A fishing run NAME from a fresh copy of the saved game START under $fish_dir: FRAMES frames of the
# input SCRIPT, then the queries given.
fish_run() {
	local start=$1 name=$2 frames=$3 script=$4
	shift 4
	rm -rf "$fish_dir/$name"
	cp -r "$fish_dir/$start" "$fish_dir/$name"
	printf "$script" >"$fish_dir/$name.txt"
	"$host" --user-dir "$fish_dir/$name" --frames "$frames" --input "$fish_dir/$name.txt" "$@" 2>"$fish_dir/$name.err" ||
		fail "the fishing run $name exited with $?: $(cat "$fish_dir/$name.err")"
}

# The horizontal distance between the float and the angler is 3.2 + 9.8·charge metres for HELD frames of F.
check_reach() {
	local out=$1 held=$2 bobber angler
	bobber=$(printf '%s\n' "$out" | sed -n 's/.*"name": "global_position", "result": \[\(.*\)\]}$/\1/p' | sed -n 1p)
	angler=$(printf '%s\n' "$out" | sed -n 's/.*"name": "global_position", "result": \[\(.*\)\]}$/\1/p' | sed -n 2p)
	printf '%s, %s, %s\n' "$bobber" "$angler" "$held" | awk -F', ' '{
		dx = $1 - $4; dz = $3 - $6; charge = $7 / 60 / 1.1; if (charge > 1) charge = 1
		want = 3.2 + 9.8 * charge; got = sqrt(dx * dx + dz * dz)
		exit !(got > want - 0.01 && got < want + 0.01) }' ||
		fail "the cast after $held frames of charge landed at [$bobber] from [$angler]"
}

# The library's entry and the classes it registers, for the engine versions it accepts.
section_classes() {
	# The entry function is exported with C linkage under its plain name.
	symbols=$(nm -D --defined-only "$library" | awk '{print $NF}')
	grep -qx 'mirkel_library_init' <<<"$symbols" ||
		fail "nm -D $library does not show mirkel_library_init"

	# Every class of the registration table, in its order.
	classes=$("$host" --user-dir "$user_dir" --classes) || fail "--classes exited with $?"
	count=$(printf '%s\n' "$classes" | grep -c .)
	[ "$count" -eq 159 ] || fail "--classes printed $count lines, expected 159"
	first=$(printf '%s\n' "$classes" | head -n 1)
	last=$(printf '%s\n' "$classes" | tail -n 1)
	[ "$first" = "Interactable Node3D" ] || fail "--classes starts with '$first', expected 'Interactable Node3D'"
	[ "$last" = "UpdateManager CanvasLayer" ] || fail "--classes ends with '$last', expected 'UpdateManager CanvasLayer'"
	grep -qvE '^[A-Za-z0-9_]+ [A-Za-z0-9_]+$' <<<"$classes" && fail "--classes printed a line that is not 'Name Base'"

	# An engine older than 4.3.0: the entry refuses, nothing is registered, the host says why and fails.
	out=$("$host" --user-dir "$user_dir" --engine-version 4.2.0 --classes 2>"$user_dir/old_engine.err")
	code=$?
	[ "$code" -ne 0 ] || fail "--engine-version 4.2.0 exited with 0"
	[ -z "$out" ] || fail "--engine-version 4.2.0 printed classes: $(printf '%s' "$out" | head -n 3)"
	grep -q 'Cannot load a GDExtension built for Godot 4.3.0 using an older version of Godot (4.2.0)' "$user_dir/old_engine.err" ||
		fail "--engine-version 4.2.0 did not report the version refusal: $(cat "$user_dir/old_engine.err")"

	# Only an engine older than 4.3.0 is refused: later minor, patch and major versions all load the library.
	for version in 4.3.0 4.3.1 4.4.0 5.0.0; do
		out=$("$host" --user-dir "$user_dir" --engine-version "$version" --classes 2>"$user_dir/version.err") ||
			fail "--engine-version $version exited with $?: $(cat "$user_dir/version.err")"
		count=$(printf '%s\n' "$out" | grep -c .)
		[ "$count" -eq 159 ] || fail "--engine-version $version printed $count classes, expected 159"
	done
	for version in 4.2.9 3.9.0; do
		"$host" --user-dir "$user_dir" --engine-version "$version" --classes >/dev/null 2>"$user_dir/version.err" &&
			fail "--engine-version $version was not refused"
		grep -q "using an older version of Godot ($version)" "$user_dir/version.err" ||
			fail "--engine-version $version did not report the version refusal: $(cat "$user_dir/version.err")"
	done
}

# A library file that is not a whole shared object is refused before it is mapped, with the reason and
# exit 2: cut short anywhere (in the header, the program headers, a segment, the section headers), not an
# ELF file at all, or a folder in its place.
section_broken_library() {
	broken_dir="$user_dir/broken_library"
	mkdir -p "$broken_dir/bin"
	cp "$game_dir/project.godot" "$game_dir"/*.gdextension "$game_dir/main.tscn" "$broken_dir/"
	size=$(stat -c %s "$library")
	broken="$broken_dir/bin/$(basename "$library")"
	for cut in 0 40 100 4096 $((size / 2)) $((size - 100)) text folder; do
		rm -rf "$broken"
		case $cut in
		text) printf 'not a library\n' >"$broken" ;;
		folder) mkdir "$broken" ;;
		*) head -c "$cut" "$library" >"$broken" ;;
		esac
		out=$("$host" --project "$broken_dir" --user-dir "$user_dir/broken_user" --classes 2>"$user_dir/broken.err")
		code=$?
		[ "$code" -eq 2 ] || fail "a library file ($cut) exited with $code, expected 2: $(cat "$user_dir/broken.err")"
		[ -z "$out" ] || fail "a library file ($cut) printed classes"
		grep -q "is not a whole shared object: " "$user_dir/broken.err" || fail "a library file ($cut) was refused without its reason: $(cat "$user_dir/broken.err")"
	done
}

# A bad command line is refused before anything runs, a number that does not fit with its range.
section_command_line() {
	"$host" --frames banana >/dev/null 2>&1 && fail "--frames banana was accepted"
	for option in "--frames 99999999999999999999" "--frames 2147483648" "--frames -1" "--engine-version 4.3.99999999999999999999" "--call-at 99999999999999999999 SkyCycle get_weather"; do
		# shellcheck disable=SC2086 # the option and its values are words of their own
		"$host" $option >/dev/null 2>"$user_dir/range.err"
		code=$?
		[ "$code" -eq 2 ] || fail "$option exited with $code, expected 2"
		grep -q 'is out of range (' "$user_dir/range.err" || fail "$option was refused without its range: $(head -n 1 "$user_dir/range.err")"
	done
	"$host" --frames 10 --call-at 11 SkyCycle get_weather >/dev/null 2>"$user_dir/late.err" && fail "--call-at after the last frame was accepted"
	grep -q 'comes after the last frame' "$user_dir/late.err" || fail "--call-at after the last frame was refused without its reason: $(head -n 1 "$user_dir/late.err")"
	# An argument the method's parameter cannot hold is refused with its range, not wrapped to -1; the run fails.
	out=$("$host" --user-dir "$user_dir/range_call" --frames 1 --call SkyCycle set_weather 99999999999999999999 --call SkyCycle set_weather 3000000000 \
		--call SkyCycle set_weather 2 --call SkyCycle get_weather 2>"$user_dir/range_call.err")
	code=$?
	[ "$code" -eq 1 ] || fail "calls with arguments out of range exited with $code: $out"
	[ "$(grep -c '"error": "argument 1 of set_weather, [0-9]*, is out of range (-2147483648 to 2147483647)"' <<<"$out")" -eq 2 ] ||
		fail "set_weather with arguments out of range was not refused with its range: $out"
	grep -q '"name": "get_weather", "result": 2}' <<<"$out" || fail "the weather in range was not set, or one out of range was: $out"
}

# --call-at runs its calls before the frames they name, in the order given for one frame, and a frame
# equal to --frames after the last one: the clock read before frames 0 and 60, set and read again there,
# has run on 60 frames by the end.
section_call_at() {
	out=$("$host" --user-dir "$user_dir/call_at" --frames 120 --call-at 120 SkyCycle get_time_of_day --call-at 0 SkyCycle get_time_of_day \
		--call-at 60 SkyCycle get_time_of_day --call-at 60 SkyCycle set_time_of_day 0.5 --call-at 60 SkyCycle get_time_of_day \
		--get SkyCycle time_of_day 2>"$user_dir/call_at.err") || fail "--call-at exited with $?: $(cat "$user_dir/call_at.err")"
	times=$(sed -n 's/.*"name": "\(get_time_of_day\|set_time_of_day\|time_of_day\)", "result": \([^}]*\)}$/\2/p' <<<"$out" | paste -sd' ')
	awk -v t="$times" 'BEGIN { n = split(t, v, " "); exit !(n == 6 && v[1] < v[2] && v[3] == "null" && v[4] == 0.5 && v[5] == v[6] && (v[5] - v[4]) - (v[2] - v[1]) < 1e-6 && (v[5] - v[4]) - (v[2] - v[1]) > -1e-6) }' ||
		fail "--call-at did not run its calls before their frames in order: $out"
}

# --release runs the game as a release build, so the update manager makes its check: against a listener on
# 127.0.0.1 named as the service before the first frame, which sees the TLS handshake begin. A debug build
# says it skips the check and asks nothing.
section_update_check() {
	for build in release debug; do
		rm -f "$user_dir/port" "$user_dir/greeting"
		python3 - "$user_dir/port" "$user_dir/greeting" <<'PY' &
import os, socket, sys
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(1)
# The run that connects may be slow to start (the sanitizers, a busy machine): the script ends this
# listener once the run is over.
server.settimeout(900)
with open(sys.argv[1] + ".tmp", "w") as f:
    f.write(str(server.getsockname()[1]))
os.rename(sys.argv[1] + ".tmp", sys.argv[1])
connection, _ = server.accept()
connection.settimeout(10)
with open(sys.argv[2], "wb") as f:
    f.write(connection.recv(3))
PY
		listener=$!
		for _ in $(seq 300); do [ -f "$user_dir/port" ] && break; sleep 0.1; done
		[ -f "$user_dir/port" ] || {
			kill "$listener" 2>/dev/null
			fail "the listener for the update check did not start"
		}
		flag=""
		[ "$build" = release ] && flag=--release
		out=$("$host" --user-dir "$user_dir/update_$build" $flag --frames 60 --call-at 0 UpdateManager set_update_base_url "\"https://127.0.0.1:$(cat "$user_dir/port")\"" 2>"$user_dir/update.err")
		code=$?
		# A handshake comes during the run, so by its end the listener has it or is about to.
		if [ "$build" = release ]; then
			for _ in $(seq 100); do kill -0 "$listener" 2>/dev/null || break; sleep 0.1; done
		fi
		kill "$listener" 2>/dev/null
		wait "$listener" 2>/dev/null
		[ "$code" -eq 0 ] || fail "the $build run with an update address exited with $code: $(cat "$user_dir/update.err")"
		if [ "$build" = release ]; then
			# A TLS handshake record: type 22, version 3.x.
			[ "$(od -An -tx1 -N2 "$user_dir/greeting" 2>/dev/null | tr -d ' ')" = 1603 ] ||
				fail "the release run did not open a TLS connection to the update address: $out"
			grep -q '跳过启动自动下载更新' <<<"$out" && fail "the release run says it skips the update check: $out"
		else
			[ -f "$user_dir/greeting" ] && fail "the debug run asked the update address"
			grep -q '跳过启动自动下载更新' <<<"$out" || fail "the debug run does not say it skips the update check: $out"
		fi
	done
}

# Scripted input: a run that walks forward and jumps plays through; a bad line is named and refused.
section_input_script() {
	cat >"$user_dir/walk.txt" <<'SCRIPT'
# walk forward, jump after one second
0 press key W
1.0s press key SPACE   # 60 frames
1.1s release key SPACE
30 mouse_motion 12 -4
40 press mouse LEFT
41 release mouse LEFT
50 axis 0 LEFT_Y -0.8
55 press joy 0 A
56 release joy 0 A
2.0s release key W
SCRIPT
	out=$("$host" --user-dir "$user_dir" --frames 130 --input "$user_dir/walk.txt" 2>"$user_dir/walk.err") ||
		fail "--input with a valid script exited with $?: $(cat "$user_dir/walk.err")"
	grep -q '^frames=130 ' <<<"$out" || fail "--input run did not report 130 frames: $out"
	printf '0 press key W\n# fine so far\n\n12 press key NOSUCHKEY\n' >"$user_dir/bad_key.txt"
	"$host" --user-dir "$user_dir" --frames 10 --input "$user_dir/bad_key.txt" >/dev/null 2>"$user_dir/bad_key.err" &&
		fail "--input with an unknown key was accepted"
	grep -q 'bad_key.txt:4: unknown key' "$user_dir/bad_key.err" || fail "--input did not name line 4: $(cat "$user_dir/bad_key.err")"
	printf '1.5x press action jump\n' >"$user_dir/bad_time.txt"
	"$host" --user-dir "$user_dir" --frames 10 --input "$user_dir/bad_time.txt" >/dev/null 2>"$user_dir/bad_time.err" &&
		fail "--input with a bad time was accepted"
	grep -q 'bad_time.txt:1:' "$user_dir/bad_time.err" || fail "--input did not name line 1: $(cat "$user_dir/bad_time.err")"
	# A script that cannot be read says why: no such file, or a folder where a file should be.
	"$host" --user-dir "$user_dir" --frames 10 --input "$user_dir/no_such_file.txt" >/dev/null 2>"$user_dir/missing.err" &&
		fail "--input with a missing file was accepted"
	grep -q 'no_such_file.txt: No such file or directory' "$user_dir/missing.err" || fail "--input did not say the file is missing: $(cat "$user_dir/missing.err")"
	mkdir -p "$user_dir/a_folder"
	"$host" --user-dir "$user_dir" --frames 10 --input "$user_dir/a_folder" >/dev/null 2>"$user_dir/folder.err" &&
		fail "--input with a folder was accepted"
	grep -q 'a_folder: is a folder, not a file' "$user_dir/folder.err" || fail "--input did not say it was given a folder: $(cat "$user_dir/folder.err")"
	# An action the project does not define stops the host before the first frame, naming its line.
	printf '0 press action move_forward\n5 release action move_forward\n7 press action fly_away\n' >"$user_dir/bad_action.txt"
	out=$("$host" --user-dir "$user_dir" --frames 10 --input "$user_dir/bad_action.txt" 2>"$user_dir/bad_action.err") &&
		fail "--input with an unknown action was accepted"
	grep -q 'bad_action.txt:3: unknown action fly_away' "$user_dir/bad_action.err" || fail "--input did not name the unknown action's line: $(cat "$user_dir/bad_action.err")"
	[ -z "$out" ] || fail "--input with an unknown action still ran: $out"
}

# The run's last line tells where the world stands: day, time of day, weather and the day's list.
section_summary_line() {
	out=$("$host" --user-dir "$user_dir/summary" --frames 5 2>"$user_dir/summary.err") || fail "a 5-frame run exited with $?: $(cat "$user_dir/summary.err")"
	printf '%s\n' "$out" | tail -n 1 | grep -qE '^frames=5 simulated=0\.08s nodes=[0-9]+ day=1 time=0\.3[0-9]{3} weather=[0-4] todo=0/1$' ||
		fail "the summary line does not show the world: $(printf '%s\n' "$out" | tail -n 1)"
}

# The player walks from the spawn pad at 6 m/s: two seconds of W carry it 12 m away from the camera.
# A user folder of its own: a saved game would put the player back where an earlier run left it.
section_walk_forward() {
	printf '0 press key W\n120 release key W\n' >"$user_dir/walk_forward.txt"
	out=$("$host" --user-dir "$user_dir/walk_forward" --frames 130 --input "$user_dir/walk_forward.txt" --call Player get_global_position 2>"$user_dir/walk_forward.err") ||
		fail "walking forward exited with $?: $(cat "$user_dir/walk_forward.err")"
	position=$(printf '%s\n' "$out" | sed -n 's/.*"name": "get_global_position", "result": \[\(.*\)\]}/\1/p')
	printf '%s\n' "$position" | awk -F', ' '{ exit !($1 > -0.01 && $1 < 0.01 && $2 > 0.0 && $2 < 0.4 && $3 > -40.2 && $3 < -39.8) }' ||
		fail "walking forward for 2 s from (0, 1, -28) ended at [$position], expected about (0, 0.1, -40)"
}

# Save round trip: play past the first autosave, change the world, quit through the window's close
# request; the next run with the same user folder finds all of it again.
section_save_round_trip() {
	save_dir="$user_dir/save"
	"$host" --user-dir "$save_dir" --frames 1830 --call SkyCycle set_weather 3 --call SkyCycle set_time_of_day 0.6 \
		--call GameDirector on_berry_picked --call Player set_global_position '[4.5, 2.0, -20.0]' --close >"$user_dir/save1.out" 2>"$user_dir/save1.err" ||
		fail "the first save run exited with $?: $(cat "$user_dir/save1.err")"
	keys=$(grep -oE '^[a-z_]+=' "$save_dir/savegame.cfg" | tr -d = | paste -sd' ')
	expected="time_of_day day_length day_count weather cloud cloud_target rain rain_target snow snow_target director_count director_done director_daily farm_plots chest_looted door_state windows_open shells_mask player_saved player_x player_y player_z star_wishes mailbox_read_day stew_bowls ship_quest"
	[ "$keys" = "$expected" ] || fail "savegame.cfg holds the keys '$keys'"
	grep -qx 'weather=3' "$save_dir/savegame.cfg" || fail "the close request did not save the weather: $(cat "$save_dir/savegame.cfg")"
	out=$("$host" --user-dir "$save_dir" --frames 1 --call SkyCycle get_weather --get SkyCycle time_of_day --call GameDirector get_daily_serial \
		--get Player global_position 2>"$user_dir/save2.err") || fail "the second save run exited with $?: $(cat "$user_dir/save2.err")"
	grep -q '"name": "get_weather", "result": 3}' <<<"$out" || fail "the weather was not restored: $out"
	grep -qE '"name": "time_of_day", "result": 0\.6' <<<"$out" || fail "the clock was not restored: $out"
	grep -q '"name": "get_daily_serial", "result": "1;0,1,6"}' <<<"$out" || fail "the to-do list was not restored: $out"
	grep -qE '"name": "global_position", "result": \[4\.5, 2(\.0)?, -20(\.0)?\]' <<<"$out" || fail "the player was not put back: $out"
	printf '%s\n' "$out" | tail -n 1 | grep -qE ' day=1 time=0\.6[0-9]* weather=3 todo=0/1$' || fail "the summary does not show the restored world: $out"
}

# Settings keys persist across a restart with the same user folder; the pause menu's sections survive.
section_settings() {
	settings_dir="$user_dir/settings_run"
	mkdir -p "$settings_dir"
	printf '[audio]\nmaster=0.4\n\n[video]\nvsync=false\n' >"$settings_dir/settings.cfg"
	printf '30 press key MINUS\n31 release key MINUS\n32 press key H\n33 release key H\n34 press key F11\n35 release key F11\n' >"$user_dir/settings_keys.txt"
	"$host" --user-dir "$settings_dir" --frames 40 --input "$user_dir/settings_keys.txt" >/dev/null 2>"$user_dir/settings_1.err" ||
		fail "the settings run exited with $?: $(cat "$user_dir/settings_1.err")"
	"$host" --user-dir "$settings_dir" --frames 30 >/dev/null 2>"$user_dir/settings_2.err" ||
		fail "the restarted run exited with $?: $(cat "$user_dir/settings_2.err")"
	saved=$(cat "$settings_dir/settings.cfg")
	grep -qE '^volume=0\.(9|89999)' <<<"$saved" || fail "the volume key did not persist: $saved"
	grep -qx 'hud_hidden=true' <<<"$saved" || fail "the HUD key did not persist: $saved"
	grep -qx 'fullscreen=true' <<<"$saved" || fail "fullscreen was not restored after the restart: $saved"
	grep -qx 'master=0.4' <<<"$saved" || fail "the pause menu's audio section was lost: $saved"
	grep -qx 'vsync=false' <<<"$saved" || fail "the pause menu's video section was lost: $saved"
}

# Terrain queries through the engine's calls by name.
section_terrain_queries() {
	out=$("$host" --user-dir "$user_dir" --frames 1 --call Terrain get_terrain_height 0 -28 --call Terrain water_depth_at 16 56 --call Terrain get_water_level 2>"$user_dir/terrain.err") ||
		fail "terrain queries exited with $?: $(cat "$user_dir/terrain.err")"
	grep -qE '"name": "get_terrain_height", "result": 0\.0(59|60)[0-9]*' <<<"$out" || fail "get_terrain_height 0 -28 did not give 0.06: $out"
	grep -qE '"name": "water_depth_at", "result": 4\.6(49|50)[0-9]*' <<<"$out" || fail "water_depth_at 16 56 did not give 4.65: $out"
	grep -qE '"name": "get_water_level", "result": -0\.55' <<<"$out" || fail "get_water_level did not give -0.55: $out"
}

# A bad query names what went wrong and fails the run; the good queries beside it still answer.
section_bad_queries() {
	out=$("$host" --user-dir "$user_dir" --frames 1 --get SkyCycle time_of_day --get Terrain no_such_property \
		--call Terrain no_such_method --call Terrain get_terrain_height 1 --call Terrain get_terrain_height 1 2 3 \
		--call Terrain get_terrain_height '"east"' 2 --call Terrain get_terrain_height '[1,' 2 --call Terrain get_terrain_height 0x10 2 \
		--call Terrain get_water_level 2>"$user_dir/queries.err")
	code=$?
	[ "$code" -ne 0 ] || fail "bad queries exited with 0: $out"
	grep -qE '"name": "time_of_day", "result": 0\.[0-9]+}' <<<"$out" || fail "--get SkyCycle time_of_day did not answer: $out"
	expect_line '"name": "no_such_property", "result": null, "error": "TerrainBuilder has no property no_such_property"}'
	expect_line '"name": "no_such_method", "result": null, "error": "TerrainBuilder has no method no_such_method"}'
	expect_line '"name": "get_terrain_height", "result": null, "error": "get_terrain_height takes 2 arguments, got 1"}'
	expect_line '"name": "get_terrain_height", "result": null, "error": "get_terrain_height takes 2 arguments, got 3"}'
	expect_line '"name": "get_terrain_height", "result": null, "error": "argument 1 of get_terrain_height is String, expected float"}'
	expect_line '"name": "get_water_level", "result": -0.55'
	# An argument is one whole JSON value: neither a cut-off array nor a number with text after it is called.
	[ "$(grep -cE '"name": "get_terrain_height", "result": null, "error": "argument 1 is not a JSON value: [^"]+"}' <<<"$out")" -eq 2 ] ||
		fail "malformed JSON arguments were not both refused with the parser's reason: $out"
}

# Noon and midnight from the player's camera, each restored from a save with a clear sky and a clock
# that all but stands still: the night's picture is far darker than the day's.
section_noon_and_midnight() {
	for moment in noon:0.5 midnight:0.0; do
		name=${moment%%:*}
		mkdir -p "$user_dir/$name"
		printf '[game]\n\ntime_of_day=%s\nday_length=1000000.0\nweather=0\ncloud=0.0\ncloud_target=0.0\n' "${moment#*:}" >"$user_dir/$name/savegame.cfg"
		"$host" --user-dir "$user_dir/$name" --frames 3 --screenshot "$user_dir/$name.png" >/dev/null 2>"$user_dir/$name.err" ||
			fail "the $name screenshot exited with $?: $(cat "$user_dir/$name.err")"
	done
	noon=$(mean_brightness "$user_dir/noon.png") || fail "cannot read the noon screenshot"
	midnight=$(mean_brightness "$user_dir/midnight.png") || fail "cannot read the midnight screenshot"
	python3 -c "import sys; sys.exit(0 if float(sys.argv[2]) < 0.3 * float(sys.argv[1]) else 1)" "$noon" "$midnight" ||
		fail "midnight (mean brightness $midnight) is not far darker than noon ($noon)"
}

# The bench by the camp: the player walks over from the spawn pad and E seats them on it; another E stands
# them up 0.75 m toward -z of the seat, back on the ground, a point only the bench puts them on.
section_bench() {
	printf '0 press key A\n2.5s release key A\n2.5s press key S\n4.2s release key S\n4.6s press key E\n4.7s release key E\n6.0s press key E\n6.1s release key E\n' >"$user_dir/bench.txt"
	out=$("$host" --user-dir "$user_dir/bench" --frames 400 --input "$user_dir/bench.txt" --call Player get_is_sitting \
		--call Player get_global_position --call Bench get_prompt 2>"$user_dir/bench.err") || fail "the bench run exited with $?: $(cat "$user_dir/bench.err")"
	grep -q '"name": "get_is_sitting", "result": false}' <<<"$out" || fail "the second E did not stand the player up: $out"
	position=$(printf '%s\n' "$out" | sed -n 's/.*"name": "get_global_position", "result": \[\(.*\)\]}/\1/p')
	printf '%s\n' "$position" | awk -F', ' '{ exit !($1 > -17.01 && $1 < -16.99 && $2 > -0.3 && $2 < -0.05 && $3 > -17.16 && $3 < -17.14) }' ||
		fail "the player ended at [$position], expected the bench's stand-up point about (-17, -0.14, -17.15)"
	grep -q '"name": "get_prompt", "result": "按 E 坐下"}' <<<"$out" || fail "the freed bench does not offer its seat again: $out"
}

# The swing from a saved game that leaves the player beside it with the swing on today's list twice: E
# starts a ride, a second E lets the player off 1.35 m toward +z of the swing, and the ride counts once.
section_swing() {
	mkdir -p "$user_dir/swing"
	printf '[game]\n\nplayer_saved=true\nplayer_x=11.5\nplayer_y=-0.2\nplayer_z=-7.4\ndirector_daily="1;0,0,5;8,0,2"\n' >"$user_dir/swing/savegame.cfg"
	printf '0.5s press key E\n0.6s release key E\n3.0s press key E\n3.1s release key E\n' >"$user_dir/swing.txt"
	out=$("$host" --user-dir "$user_dir/swing" --frames 300 --input "$user_dir/swing.txt" --call Swing is_ridden --call Player get_is_sitting \
		--call Player get_global_position --call GameDirector get_daily_serial 2>"$user_dir/swing.err") || fail "the swing run exited with $?: $(cat "$user_dir/swing.err")"
	grep -q '"name": "get_daily_serial", "result": "1;0,0,5;8,1,2"}' <<<"$out" || fail "the ride did not count once for the swing task: $out"
	grep -q '"name": "is_ridden", "result": false}' <<<"$out" || fail "the second E did not end the ride: $out"
	grep -q '"name": "get_is_sitting", "result": false}' <<<"$out" || fail "the player is still seated after the ride: $out"
	position=$(printf '%s\n' "$out" | sed -n 's/.*"name": "get_global_position", "result": \[\(.*\)\]}/\1/p')
	printf '%s\n' "$position" | awk -F', ' '{ exit !($1 > 11.49 && $1 < 11.51 && $2 > -0.3 && $2 < -0.26 && $3 > -7.66 && $3 < -7.64) }' ||
		fail "the player ended at [$position], expected the swing's getting-off point about (11.5, -0.28, -7.65)"
}

# The rowboat by scripted input, from a saved game that leaves the player on the dock beside it: the E
# that boards, held for a while, does not leave; the rower sits on the rear cushion under "Hull". A second
# press puts the player down 1.25 m to the boat's side, under the water, on layer 1 with mask 3.
section_rowboat() {
	printf '30 press key E\n38 release key E\n50 press key E\n52 release key E\n' >"$user_dir/boat.txt"
	boat_save "$user_dir/boat_board"
	out=$("$host" --user-dir "$user_dir/boat_board" --frames 45 --input "$user_dir/boat.txt" --call Rowboat is_occupied \
		--get Rowboat/Hull/Player position --call Rowboat/Hull/Player get_is_boating 2>"$user_dir/boat_board.err") ||
		fail "boarding the boat exited with $?: $(cat "$user_dir/boat_board.err")"
	grep -q '"name": "is_occupied", "result": true}' <<<"$out" || fail "E beside the boat did not board it, or the same press left it: $out"
	grep -qE '"name": "position", "result": \[0(\.0)?, 0\.46, -0\.36\]' <<<"$out" || fail "the rower does not sit on the rear cushion: $out"
	grep -q '"name": "get_is_boating", "result": true}' <<<"$out" || fail "the player does not know it is boating: $out"
	boat_save "$user_dir/boat_leave"
	out=$("$host" --user-dir "$user_dir/boat_leave" --frames 51 --input "$user_dir/boat.txt" --call Rowboat is_occupied \
		--get Player global_position --call Player get_collision_layer --call Player get_collision_mask 2>"$user_dir/boat_leave.err") ||
		fail "leaving the boat exited with $?: $(cat "$user_dir/boat_leave.err")"
	grep -q '"name": "is_occupied", "result": false}' <<<"$out" || fail "the second E did not leave the boat: $out"
	position=$(printf '%s\n' "$out" | sed -n 's/.*"name": "global_position", "result": \[\(.*\)\]}/\1/p')
	printf '%s\n' "$position" | awk -F', ' '{ exit !($1 > -3.0501 && $1 < -3.0499 && $2 > -0.9001 && $2 < -0.8999 && $3 > -7.6001 && $3 < -7.5999) }' ||
		fail "the player left the boat at [$position], expected (-3.05, -0.9, -7.6)"
	grep -q '"name": "get_collision_layer", "result": 1}' <<<"$out" || fail "the player did not get layer 1 back: $out"
	grep -q '"name": "get_collision_mask", "result": 3}' <<<"$out" || fail "the player did not get mask 3 back: $out"
}

# Fishing through the host: the player starts from a saved place on the south shore of the home lake (or
# on the frozen lake), turns toward the water with S and charges and casts with F. Each run starts from a
# fresh copy of its saved game, since a run saves where it ends.
section_fishing() {
	fish_dir="$user_dir/fishing"
	mkdir -p "$fish_dir/shore" "$fish_dir/ice"
	printf '[game]\n\nplayer_saved=true\nplayer_x=0.0\nplayer_y=0.0\nplayer_z=-10.5\n' >"$fish_dir/shore/savegame.cfg"
	printf '[game]\n\nweather=4\nsnow=1.0\nsnow_target=1.0\nplayer_saved=true\nplayer_x=-8.0\nplayer_y=-0.3\nplayer_z=17.0\n' >"$fish_dir/ice/savegame.cfg"
	turn='0 press key S\n20 release key S\n'

	out=$(fish_run shore charge 108 "${turn}40 press key F\n" --get FishingSystem/FishingUI/Prompt text --call FishingSystem is_charging)
	[ "$(result_of "$out" text)" = '"蓄满力！松手抛竿"' ] || fail "F held 1.1 s did not show the full charge: $out"
	[ "$(result_of "$out" is_charging)" = true ] || fail "F held did not charge: $out"

	# A full charge casts 13 m along the facing.
	out=$(fish_run shore cast_full 108 "${turn}40 press key F\n106 release key F\n" \
		--call FishingSystem get_state --get FishingSystem/FishingUI/Prompt text --get FishingSystem/Bobber global_position --get Player global_position)
	[ "$(result_of "$out" get_state)" = 1 ] || fail "the full cast did not start the wait: $out"
	[ "$(result_of "$out" text)" = '"鱼影靠近浮漂中……（再按 F 收竿）"' ] || fail "the full cast shows the wrong prompt: $out"
	check_reach "$out" 66

	# Half a charge casts 8.1 m; F while waiting reels in; after the reset F must be let go and 0.25 s pass
	# before a new charge starts (F is down again 0.05 s after the reset and the run ends 0.2 s after it).
	out=$(fish_run shore reel_in 112 "${turn}40 press key F\n73 release key F\n100 press key F\n101 release key F\n103 press key F\n" \
		--call FishingSystem get_state --call FishingSystem is_charging --get FishingSystem/Bobber global_position --get Player global_position)
	[ "$(result_of "$out" get_state)" = 0 ] || fail "F during the wait did not reel in: $out"
	[ "$(result_of "$out" is_charging)" = false ] || fail "a charge started within 0.25 s of the reset: $out"
	check_reach "$out" 33

	# On the frozen lake away from the hole the cast is refused, the reason stays readable and a new charge
	# waits 0.35 s (F is down again at once and the run ends 0.33 s after the refusal).
	out=$(fish_run ice ice_refused 81 '30 press key F\n60 release key F\n61 press key F\n' --call FishingSystem get_state --call FishingSystem is_charging \
		--get FishingSystem/FishingUI/Prompt text)
	[ "$(result_of "$out" get_state)" = 0 ] || fail "a cast on the ice far from the hole was not refused: $out"
	[ "$(result_of "$out" text)" = '"冰面封住了 · 去冰洞边下竿吧"' ] || fail "the ice refusal shows the wrong text: $out"
	[ "$(result_of "$out" is_charging)" = false ] || fail "a charge started within 0.35 s of the refusal: $out"
}

# The mailbox keeps the day's letter read across a restart: read it, quit through the window, start
# again with the same user folder and find the box empty with its flag tipping down.
section_mailbox() {
	mail_dir="$user_dir/mail"
	mkdir -p "$mail_dir"
	"$host" --user-dir "$mail_dir" --frames 5 --call Player set_global_position '[14.8, 0.4, 15.0]' \
		--call Homestead/Mailbox interact '[0.0, 0.0, 0.0]' --call Homestead/Mailbox get_read_day --close >"$user_dir/mail1.out" 2>"$user_dir/mail1.err" ||
		fail "the mailbox read exited with $?: $(cat "$user_dir/mail1.err")"
	read_day=$(result_of "$(cat "$user_dir/mail1.out")" get_read_day)
	[ "$read_day" = 1 ] || fail "reading the letter did not mark day 1 read: $(cat "$user_dir/mail1.out")"
	out=$("$host" --user-dir "$mail_dir" --frames 60 --call Homestead/Mailbox get_prompt --get Homestead/Mailbox/Flag rotation 2>"$user_dir/mail2.err") ||
		fail "the mailbox restart exited with $?: $(cat "$user_dir/mail2.err")"
	[ "$(result_of "$out" get_prompt)" = '"按 E 看看空信箱"' ] || fail "after a restart the read mailbox does not show as empty: $out"
	flag_z=$(result_of "$out" rotation | tr -d '[] ' | cut -d, -f3)
	awk -v z="$flag_z" 'BEGIN { exit !(z < -1.0 && z > -1.16) }' || fail "after a restart the mailbox flag is not tipping down: $out"
}

# A photo taken through photo mode goes up on the homestead's frame at once.
section_photo() {
	photo_dir="$user_dir/photo"
	mkdir -p "$photo_dir"
	printf '0 press key P\n0.1s release key P\n0.5s press key F12\n0.6s release key F12\n' >"$user_dir/photo.txt"
	out=$("$host" --user-dir "$photo_dir" --frames 60 --input "$user_dir/photo.txt" --call PhotoFrame get_texture_width 2>"$user_dir/photo.err") ||
		fail "the photo run exited with $?: $(cat "$user_dir/photo.err")"
	[ "$(result_of "$out" get_texture_width)" = 1280 ] || fail "the frame does not show the new photo: $out"
}

# A clear first morning in the main scene: the icicles hang under the homestead, the six lanterns float
# unlit, the kitchen shelf steams turned to its wall and dew beads on the flower bed.
section_decor() {
	out=$("$host" --user-dir "$user_dir/decor" --frames 60 --call IcicleField get_icicle_count --get Homestead/Icicle14 position \
		--call FloatingLanterns get_lantern_count --call FloatingLanterns get_lit_count --call KitchenShelf get_steam_on \
		--get KitchenShelf rotation --call FlowerBed get_dew_visible 2>"$user_dir/decor.err") ||
		fail "the decor run exited with $?: $(cat "$user_dir/decor.err")"
	[ "$(result_of "$out" get_icicle_count)" = 15 ] || fail "the icicle field did not hang its icicles under the homestead: $out"
	grep -qE '"name": "position", "result": \[-3\.98, 3\.62, 1\.(8|79999)' <<<"$out" || fail "the last icicle is not on the side eave: $out"
	[ "$(result_of "$out" get_lantern_count)" = 6 ] || fail "the lanterns were not set afloat: $out"
	[ "$(result_of "$out" get_lit_count)" = 0 ] || fail "the lanterns are lit in the morning: $out"
	[ "$(result_of "$out" get_steam_on)" = true ] || fail "the teapot does not steam in the morning: $out"
	grep -qF '"name": "rotation", "result": [0, -1.5708, 0]' <<<"$out" || fail "the kitchen shelf is not turned to its wall: $out"
	[ "$(result_of "$out" get_dew_visible)" = 6 ] || fail "no dew on the flower bed in the morning: $out"
}

# Every registered class stands in the running scene, placed by the main scene or made by the code...
section_missing_classes() {
	out=$("$host" --user-dir "$user_dir/all_classes" --frames 2 --missing-classes 2>"$user_dir/all_classes.err") ||
		fail "--missing-classes on the main scene exited with $?: $(grep '^missing:' <<<"$out" | tr '\n' ' ')"
	grep -q '^missing:' <<<"$out" && fail "--missing-classes named classes of the main scene: $out"
	# ...and a copy of the project whose scene lacks one prop is named by --missing-classes and fails the run.
	bare_dir="$user_dir/bare_project"
	mkdir -p "$bare_dir"
	cp "$game_dir/project.godot" "$game_dir"/*.gdextension "$bare_dir/"
	ln -s "$game_dir/bin" "$bare_dir/bin"
	ln -s "$game_dir/assets" "$bare_dir/assets"
	awk '/^\[node name="Bench" type="Bench"/ { skip = 1; next } /^\[/ { skip = 0 } !skip' "$game_dir/main.tscn" >"$bare_dir/main.tscn"
	out=$("$host" --project "$bare_dir" --user-dir "$user_dir/bare_user" --frames 2 --missing-classes 2>"$user_dir/bare.err")
	code=$?
	[ "$code" -eq 1 ] || fail "--missing-classes on a scene without the bench exited with $code: $(cat "$user_dir/bare.err")"
	grep -qx 'missing: Bench' <<<"$out" || fail "--missing-classes did not name the bench: $out"
}

# --dump-tree writes the running tree, and two runs of the same frames on fresh folders write it alike.
section_dump_tree() {
	for run in a b; do
		"$host" --user-dir "$user_dir/dump_$run" --frames 30 --dump-tree "$user_dir/tree_$run.txt" >/dev/null 2>"$user_dir/dump.err" ||
			fail "--dump-tree exited with $?: $(cat "$user_dir/dump.err")"
	done
	grep -q '^/root/Main/Player Player [0-9a-f]\{8\}\( [0-9a-f]\{8\}\)\{11\} shown$' "$user_dir/tree_a.txt" ||
		fail "--dump-tree did not write the player's transform: $(grep -m1 '^/root/Main/Player ' "$user_dir/tree_a.txt")"
	cmp -s "$user_dir/tree_a.txt" "$user_dir/tree_b.txt" || fail "--dump-tree differs between two like runs: $(diff "$user_dir/tree_a.txt" "$user_dir/tree_b.txt" | head -4)"
	"$host" --user-dir "$user_dir/dump_c" --frames 1 --dump-tree "$user_dir/no_such_dir/tree.txt" >/dev/null 2>"$user_dir/dump_bad.err" &&
		fail "--dump-tree into a missing folder reported success"
	grep -q 'no_such_dir/tree.txt: No such file or directory' "$user_dir/dump_bad.err" || fail "--dump-tree did not say why: $(cat "$user_dir/dump_bad.err")"
}

# A normal run prints no engine error: 600 frames and a picture of them, then the album opened before any
# photo was taken, so with no screenshot folder.
section_quiet_run() {
	"$host" --user-dir "$user_dir/quiet" --frames 600 --screenshot "$user_dir/quiet.png" --call Player toggle_album \
		>"$user_dir/quiet.out" 2>"$user_dir/quiet.err" || fail "the quiet run exited with $?: $(cat "$user_dir/quiet.err")"
	grep -q 'ERROR' "$user_dir/quiet.out" "$user_dir/quiet.err" &&
		fail "a normal run printed errors: $(grep -h -m 3 -A 1 'ERROR' "$user_dir/quiet.out" "$user_dir/quiet.err")"
}

# The forced aurora fades in at the game's own 60 Hz: full strength and shown after 10 s.
section_aurora() {
	out=$(VELMO_FORCE_AURORA=1 "$host" --user-dir "$user_dir/aurora" --frames 600 --call SkyCycle get_aurora_fade \
		--get SkyCycle/Aurora visible 2>"$user_dir/aurora.err") || fail "the forced aurora run exited with $?: $(cat "$user_dir/aurora.err")"
	[ "$(result_of "$out" get_aurora_fade)" = 1 ] || fail "the forced aurora did not reach full strength: $out"
	[ "$(result_of "$out" visible)" = true ] || fail "the forced aurora is not shown: $out"
}
sections=$(sed -n 's/^section_\([a-z_]*\)() {$/\1/p' "$0")
[ $# -gt 0 ] || set -- $sections
for section in "$@"; do
	grep -qx "$section" <<<"$sections" || {
		echo "host_checks: no section '$section'; the sections are:" $sections >&2
		exit 2
	}
done
for section in "$@"; do
	user_dir="$scratch/$section"
	mkdir -p "$user_dir"
	"section_$section"
done
echo "host_checks: passed: $*"
