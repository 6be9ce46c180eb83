#include "systems/save_system.h"

#include "entities/player.h"
#include "entities/player_lookup.h"
#include "interactables/cabin_door.h"
#include "interactables/chest.h"
#include "interactables/shutter_window.h"
#include "props/shell_field.h"
#include "props/stew_bowl.h"
#include "systems/game_director.h"
#include "user_files.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/dir_access.hpp>
#include <godot_cpp/classes/engine.hpp>
#include <godot_cpp/classes/file_access.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>
#include <godot_cpp/variant/utility_functions.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

namespace godot {

namespace {

const char *const SHUTTERS[4] = { "Homestead/ShutterFL", "Homestead/ShutterFR", "Homestead/ShutterL", "Homestead/ShutterB" };

// Reading back: every value must have its type and lie in its range, otherwise the default stands. A
// damaged or hand-edited file thus never puts a NaN clock, a day below 1 or an index off its table into
// the world.
class SaveReader {
	const Ref<ConfigFile> &_file;

	Variant _value(const char *p_key) const {
		return _file->has_section_key(SaveSystem::SECTION, p_key) ? _file->get_value(SaveSystem::SECTION, p_key) : Variant();
	}

public:
	explicit SaveReader(const Ref<ConfigFile> &p_file)
			: _file(p_file) {}

	// A finite number within [p_min, p_max]; p_below_max makes the upper bound exclusive.
	float real(const char *p_key, float p_default, float p_min = -FLT_MAX, float p_max = FLT_MAX, bool p_below_max = false) const {
		const Variant v = _value(p_key);
		if (v.get_type() != Variant::FLOAT && v.get_type() != Variant::INT) {
			return p_default;
		}
		const double d = v;
		if (!std::isfinite(d) || d < -FLT_MAX || d > FLT_MAX) {
			return p_default;
		}
		const float x = float(d);
		const bool in_range = x >= p_min && (p_below_max ? x < p_max : x <= p_max);
		return in_range ? x : p_default;
	}

	int integer(const char *p_key, int p_default, int64_t p_min = INT32_MIN, int64_t p_max = INT32_MAX) const {
		const Variant v = _value(p_key);
		if (v.get_type() != Variant::INT) {
			return p_default;
		}
		const int64_t n = v;
		return n >= p_min && n <= p_max ? int(n) : p_default;
	}

	// A whole number of at least p_min, brought down to p_cap when above it.
	int capped(const char *p_key, int p_default, int64_t p_min, int p_cap) const {
		const Variant v = _value(p_key);
		if (v.get_type() != Variant::INT || int64_t(v) < p_min) {
			return p_default;
		}
		return int(std::min<int64_t>(v, p_cap));
	}

	bool flag(const char *p_key, bool p_default) const {
		const Variant v = _value(p_key);
		return v.get_type() == Variant::BOOL ? bool(v) : p_default;
	}

	String text(const char *p_key, const String &p_default) const {
		const Variant v = _value(p_key);
		return v.get_type() == Variant::STRING || v.get_type() == Variant::STRING_NAME ? String(v) : p_default;
	}

	// A serial of at most p_max_pieces pieces between ";" (empty pieces counted only when p_count_empty),
	// else the empty text: a list longer than the owner can hold is refused whole.
	String serial(const char *p_key, int p_max_pieces, bool p_count_empty) const {
		const String serial = text(p_key, String());
		if (serial.length() > SaveSystem::MAX_SERIAL_LENGTH || serial.split(";", p_count_empty).size() > p_max_pieces) {
			return String();
		}
		return serial;
	}
};

bool inside_world(float p_x, float p_y, float p_z) {
	const float half = TerrainBuilder::TERRAIN_SIZE * 0.5f;
	const auto within = [](float p_v, float p_min, float p_max) { return std::isfinite(p_v) && p_v >= p_min && p_v <= p_max; };
	return within(p_x, -half, half) && within(p_z, -half, half) && within(p_y, SaveSystem::WORLD_MIN_HEIGHT, SaveSystem::WORLD_MAX_HEIGHT);
}

// The homestead's objects and the props tell their state through their own accessors. One that does not
// answer (missing, or not carrying that state) leaves the cached value in place.
bool answers(const Object *p_node, const char *p_method) {
	return p_node && p_node->has_method(p_method);
}

bool member_number(const Object *p_node, const char *p_member, double &r_value) {
	if (!p_node) {
		return false;
	}
	const Variant v = p_node->get(p_member);
	if (v.get_type() != Variant::FLOAT && v.get_type() != Variant::INT) {
		return false;
	}
	r_value = v;
	return true;
}

// An integer that fits the save's 32-bit fields; anything else leaves r_value as it was.
bool int32_value(const Variant &p_value, int &r_value) {
	if (p_value.get_type() != Variant::INT || int64_t(p_value) < INT32_MIN || int64_t(p_value) > INT32_MAX) {
		return false;
	}
	r_value = int(int64_t(p_value));
	return true;
}

bool member_int(const Object *p_node, const char *p_member, int &r_value) {
	return p_node && int32_value(p_node->get(p_member), r_value);
}

bool member_flag(const Object *p_node, const char *p_member, bool &r_value) {
	if (!p_node) {
		return false;
	}
	const Variant v = p_node->get(p_member);
	if (v.get_type() != Variant::BOOL) {
		return false;
	}
	r_value = v;
	return true;
}

} // namespace

void SaveSystem::_bind_methods() {
	ClassDB::bind_method(D_METHOD("save_now"), &SaveSystem::save_now);
	ClassDB::bind_method(D_METHOD("load_now"), &SaveSystem::load_now);
	ClassDB::bind_method(D_METHOD("get_has_save"), &SaveSystem::get_has_save);
	ClassDB::bind_method(D_METHOD("trim_logs"), &SaveSystem::trim_logs);
}

void SaveSystem::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (Engine::get_singleton()->is_editor_hint()) {
				return;
			}
			// The read tells a missing file from one that is there but cannot be read.
			read_file();
			trim_logs();
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			if (!applied) {
				apply_loaded();
			}
			if (loaded) {
				_restore_deferred();
			}
			autosave_timer += float(get_process_delta_time());
			if (autosave_timer >= AUTOSAVE_SECONDS) {
				autosave_timer = 0.0f;
				save_now();
			}
		} break;
		case NOTIFICATION_EXIT_TREE:
		case NOTIFICATION_WM_CLOSE_REQUEST: {
			if (Engine::get_singleton()->is_editor_hint()) {
				return;
			}
			save_now();
		} break;
		default:
			break;
	}
}

Node *SaveSystem::_sibling(const char *p_path) const {
	Node *parent = get_parent();
	return parent ? parent->get_node_or_null(NodePath(p_path)) : nullptr;
}

Player *SaveSystem::find_player() const {
	return find_player_beside(this);
}

bool SaveSystem::get_has_save() const {
	return FileAccess::file_exists(SAVE_PATH);
}

bool SaveSystem::save_now() {
	SkyCycle *sky = Object::cast_to<SkyCycle>(_sibling("SkyCycle"));
	if (!sky) {
		return false;
	}
	Ref<ConfigFile> file;
	file.instantiate();
	const auto put = [&file](const char *p_key, const Variant &p_value) { file->set_value(SECTION, p_key, p_value); };

	time_of_day = sky->time_of_day;
	day_length = sky->day_length;
	day_count = sky->day_count;
	weather = sky->weather;
	cloud = sky->cloud;
	cloud_target = sky->cloud_target;
	rain = sky->rain_amount;
	rain_target = sky->rain_target;
	snow = sky->snow_amount;
	snow_target = sky->snow_target;
	put("time_of_day", time_of_day);
	put("day_length", day_length);
	put("day_count", day_count);
	put("weather", weather);
	put("cloud", cloud);
	put("cloud_target", cloud_target);
	put("rain", rain);
	put("rain_target", rain_target);
	put("snow", snow);
	put("snow_target", snow_target);

	if (GameDirector *director = Object::cast_to<GameDirector>(_sibling("GameDirector"))) {
		director_count = director->berry_count;
		director_done = director->all_done;
		director_daily = director->get_daily_serial();
		farm_plots = director->get_farm_serial();
		put("director_count", director_count);
		put("director_done", director_done);
		put("director_daily", director_daily);
		put("farm_plots", farm_plots);
	}

	// The homestead's own classes keep these as plain members, read directly; other nodes by property.
	Node *chest_node = _sibling("Homestead/Chest");
	if (const Chest *chest = Object::cast_to<Chest>(chest_node)) {
		chest_looted = chest->looted;
	} else {
		member_flag(chest_node, "looted", chest_looted);
	}
	put("chest_looted", chest_looted);

	Node *door = _sibling("Homestead/CabinDoor");
	double open_amount = 0.0;
	double swing_sign = 0.0;
	const CabinDoor *cabin_door = Object::cast_to<CabinDoor>(door);
	if (cabin_door) {
		open_amount = cabin_door->open_amount;
		swing_sign = cabin_door->swing_sign;
	}
	if (cabin_door || (member_number(door, "open_amount", open_amount) && member_number(door, "swing_sign", swing_sign))) {
		door_state = open_amount <= 0.5 ? "0" : (swing_sign > 0.0 ? "1" : "-1");
	}
	put("door_state", door_state);

	PackedStringArray shutters;
	for (const char *path : SHUTTERS) {
		Node *shutter_node = _sibling(path);
		double amount = 0.0;
		const ShutterWindow *shutter = Object::cast_to<ShutterWindow>(shutter_node);
		if (shutter) {
			amount = shutter->open_amount;
		}
		if (shutter || member_number(shutter_node, "open_amount", amount)) {
			shutters.push_back(amount > 0.5 ? "1" : "0");
		}
	}
	if (shutters.size() == 4) {
		windows_open = String(",").join(shutters);
	}
	put("windows_open", windows_open);

	ShellField *shells = Object::cast_to<ShellField>(_sibling("Shells"));
	if (answers(shells, "get_collected_mask")) {
		shells_mask = shells->call("get_collected_mask");
	}
	put("shells_mask", shells_mask);

	// While the ship carries the player away the file keeps the place from before the departure.
	Node *ship = _sibling("ShipQuest");
	bool departing = false;
	if (!member_flag(ship, "departing", departing) && answers(ship, "is_departing")) {
		departing = ship->call("is_departing");
	}
	Player *player = find_player();
	// A player that has already left the tree (the scene closing around us) has no place to report.
	if (player && !departing && player->is_inside_tree()) {
		const Vector3 position = player->get_global_position();
		player_saved = true;
		player_x = position.x;
		player_y = position.y;
		player_z = position.z;
	}
	put("player_saved", player_saved);
	put("player_x", player_x);
	put("player_y", player_y);
	put("player_z", player_z);

	if (player) {
		star_wishes = player->star_wishes;
	}
	put("star_wishes", star_wishes);

	Node *mailbox = _sibling("Homestead/Mailbox");
	if (answers(mailbox, "get_read_day")) {
		int32_value(mailbox->call("get_read_day"), mailbox_read_day);
	}
	put("mailbox_read_day", mailbox_read_day);

	Node *stew_node = _sibling("StewBowl");
	if (const StewBowl *stew = Object::cast_to<StewBowl>(stew_node)) {
		stew_bowls = stew->bowls_left;
	} else {
		member_int(stew_node, "bowls_left", stew_bowls);
	}
	put("stew_bowls", stew_bowls);

	if (answers(ship, "get_save_string")) {
		ship_quest = ship->call("get_save_string");
	}
	put("ship_quest", ship_quest);

	return save_config_atomically(file, SAVE_PATH) == OK;
}

bool SaveSystem::load_now() {
	return read_file();
}

bool SaveSystem::read_file() {
	Ref<ConfigFile> file;
	file.instantiate();
	// Without a file, or with one that cannot be read (kept as it is, and not written this run), there
	// is nothing to restore.
	const Error loaded_ok = load_config_or_set_aside(file, SAVE_PATH);
	if (loaded_ok != OK || !file->has_section(SECTION)) {
		// A file that parses yet holds no game (an empty or foreign file) is kept aside as well, so the
		// next save does not write over it.
		if (loaded_ok == OK) {
			set_aside_unreadable(SAVE_PATH);
		}
		applied = true;
		return false;
	}
	_read_values(file);
	applied = false;
	loaded = true;
	apply_loaded();
	return true;
}

void SaveSystem::_read_values(const Ref<ConfigFile> &p_file) {
	const SaveReader in(p_file);
	time_of_day = in.real("time_of_day", time_of_day, 0.0f, 1.0f, true);
	// Shorter than a second, a day would pass in a frame or two.
	day_length = in.real("day_length", day_length, 1.0f);
	day_count = in.capped("day_count", day_count, 1, SkyCycle::MAX_DAY_COUNT);
	weather = in.integer("weather", weather, 0, 4);
	cloud = in.real("cloud", cloud, 0.0f, 1.0f);
	cloud_target = in.real("cloud_target", cloud_target, 0.0f, 1.0f);
	rain = in.real("rain", rain, 0.0f, 1.0f);
	rain_target = in.real("rain_target", rain_target, 0.0f, 1.0f);
	snow = in.real("snow", snow, 0.0f, 1.0f);
	snow_target = in.real("snow_target", snow_target, 0.0f, 1.0f);
	director_count = in.integer("director_count", director_count, 0);
	director_done = in.flag("director_done", director_done);
	director_daily = in.serial("director_daily", 1 + GameDirector::MAX_DAILY_TASKS, false);
	farm_plots = in.serial("farm_plots", GameDirector::FARM_PLOT_COUNT, true);
	chest_looted = in.flag("chest_looted", false);
	door_state = in.text("door_state", String());
	windows_open = in.text("windows_open", String());
	shells_mask = in.text("shells_mask", String());
	shells_restored = false;
	player_saved = in.flag("player_saved", false);
	player_x = in.real("player_x", NAN);
	player_y = in.real("player_y", NAN);
	player_z = in.real("player_z", NAN);
	// A place outside the world, or one with a part missing, is no place: the player keeps the spawn.
	if (!inside_world(player_x, player_y, player_z)) {
		player_saved = false;
		player_x = 0.0f;
		player_y = 0.0f;
		player_z = 0.0f;
	}
	player_restored = false;
	star_wishes = in.integer("star_wishes", 0);
	mailbox_read_day = in.integer("mailbox_read_day", -1);
	stew_bowls = in.integer("stew_bowls", 3);
	wishes_restored = false;
	mailbox_restored = false;
	stew_restored = false;
	ship_quest = in.text("ship_quest", String());
	ship_restored = false;
}

void SaveSystem::apply_loaded() {
	if (!loaded) {
		applied = true;
		return;
	}
	SkyCycle *sky = Object::cast_to<SkyCycle>(_sibling("SkyCycle"));
	if (!sky) {
		return;
	}
	sky->time_of_day = time_of_day;
	sky->day_count = day_count;
	sky->day_length = day_length;
	// The weather sets its own targets and hold; the eased amounts of the moment are then put back.
	sky->set_weather(weather);
	sky->cloud = cloud;
	sky->cloud_target = cloud_target;
	sky->rain_amount = rain;
	sky->rain_target = rain_target;
	sky->snow_amount = snow;
	sky->snow_target = snow_target;

	if (GameDirector *director = Object::cast_to<GameDirector>(_sibling("GameDirector"))) {
		if (!director_daily.is_empty()) {
			director->apply_daily_serial(director_daily);
		} else if (director_count > 0) {
			director->apply_daily_serial("1;0," + String::num_int64(director_count) + ",6");
		}
		if (!farm_plots.is_empty()) {
			director->apply_farm_serial(farm_plots);
		}
	}

	Node *chest = _sibling("Homestead/Chest");
	if (chest_looted && answers(chest, "set_looted")) {
		chest->call("set_looted", true);
	}

	Node *door = _sibling("Homestead/CabinDoor");
	if (answers(door, "set_open_state")) {
		if (door_state == "1") {
			door->call("set_open_state", true, 1);
		} else if (door_state == "-1") {
			door->call("set_open_state", true, -1);
		} else {
			door->call("set_open_state", false, 0);
		}
	}

	const PackedStringArray pieces = windows_open.split(",", true);
	for (int i = 0; i < 4; i++) {
		Node *shutter = _sibling(SHUTTERS[i]);
		if (answers(shutter, "set_open_state")) {
			shutter->call("set_open_state", i < pieces.size() && pieces[i] == "1");
		}
	}
	applied = true;
}

void SaveSystem::_restore_deferred() {
	if (!player_restored && player_saved) {
		if (Player *player = find_player()) {
			player->set_global_position(Vector3(player_x, player_y, player_z));
			player->set_velocity(Vector3());
			player_restored = true;
		}
	}
	if (!wishes_restored) {
		if (Player *player = find_player()) {
			player->star_wishes = std::max(star_wishes, 0);
			wishes_restored = true;
		}
	}
	if (!mailbox_restored) {
		if (Node *mailbox = _sibling("Homestead/Mailbox")) {
			if (answers(mailbox, "set_read_day")) {
				mailbox->call("set_read_day", mailbox_read_day);
			}
			mailbox_restored = true;
		}
	}
	if (!stew_restored) {
		if (Node *stew = _sibling("StewBowl")) {
			if (answers(stew, "set_bowls_left")) {
				stew->call("set_bowls_left", stew_bowls);
			}
			stew_restored = true;
		}
	}
	if (!shells_restored) {
		if (ShellField *shells = Object::cast_to<ShellField>(_sibling("Shells"))) {
			if (shells_mask.length() == 10 && answers(shells, "apply_collected_mask")) {
				shells->call("apply_collected_mask", shells_mask);
			}
			shells_restored = true;
		}
	}
	if (!ship_restored) {
		if (Node *ship = _sibling("ShipQuest")) {
			if (!ship_quest.is_empty() && answers(ship, "apply_save_string")) {
				ship->call("apply_save_string", ship_quest);
			}
			ship_restored = true;
		}
	}
}

void SaveSystem::trim_logs() {
	const String folder = "user://logs";
	if (!DirAccess::dir_exists_absolute(folder)) {
		return;
	}
	const PackedStringArray names = DirAccess::get_files_at(folder);
	if (names.is_empty()) {
		return;
	}
	std::vector<LogFileInfo> logs;
	uint64_t total = 0;
	for (int64_t i = 0; i < names.size(); i++) {
		// The engine writes the running session's log; it is never a candidate.
		if (names[i] == "godot.log") {
			continue;
		}
		const String path = folder.path_join(names[i]);
		Ref<FileAccess> file = FileAccess::open(path, FileAccess::READ);
		if (file.is_null()) {
			continue;
		}
		LogFileInfo info;
		info.name = names[i];
		info.size = file->get_length();
		info.modified_time = FileAccess::get_modified_time(path);
		total += info.size;
		logs.push_back(info);
	}
	if (total <= LOG_LIMIT_BYTES) {
		return;
	}
	std::sort(logs.begin(), logs.end(), [](const LogFileInfo &p_a, const LogFileInfo &p_b) { return p_a.modified_time < p_b.modified_time; });
	Ref<DirAccess> dir = DirAccess::open(folder);
	if (dir.is_null()) {
		return;
	}
	int removed = 0;
	uint64_t freed = 0;
	for (const LogFileInfo &info : logs) {
		if (total - freed <= LOG_KEEP_BYTES) {
			break;
		}
		if (dir->remove(info.name) == OK) {
			removed++;
			freed += info.size;
		}
	}
	if (removed > 0) {
		UtilityFunctions::print(String::utf8("[SaveSystem] 日志目录超过 10MB，已清理最旧日志 ") + String::num_int64(removed) + String::utf8(" 个，释放 ") + String::num_int64(int64_t(freed / 1024)) + " KB");
	}
}

} // namespace godot
