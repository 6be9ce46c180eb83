#include "systems/save_system.h"

#include "entities/player/player.h"
#include "interactables/cabin_door.h"
#include "interactables/chest.h"
#include "interactables/shutter_window.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "props/mailbox.h"
#include "props/shell_field.h"
#include "props/ship_quest.h"
#include "props/stew_bowl.h"
#include "systems/game_director.h"
#include "user_files.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/dir_access.hpp>
#include <godot_cpp/classes/file_access.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>
#include <godot_cpp/variant/utility_functions.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <tuple>
#include <type_traits>
#include <vector>

namespace godot {

namespace {

// ---- Checks on reading ------------------------------------------------------------------------------
// Every value read back must have its key's type and lie in its range, otherwise the key's default
// stands. A damaged or hand-edited file thus never puts a NaN clock, a day below 1 or an index off its
// table into the world. A missing key reads as a nil value and fails every check.

// A finite number within [p_min, p_max]; p_below_max makes the upper bound exclusive.
std::optional<float> real_within(const Variant &p_value, float p_min, float p_max, bool p_below_max = false) {
	if (p_value.get_type() != Variant::FLOAT && p_value.get_type() != Variant::INT) {
		return std::nullopt;
	}
	const double d = p_value;
	if (!std::isfinite(d) || d < -FLT_MAX || d > FLT_MAX) {
		return std::nullopt;
	}
	const float x = float(d);
	const bool in_range = x >= p_min && (p_below_max ? x < p_max : x <= p_max);
	return in_range ? std::optional<float>(x) : std::nullopt;
}

std::optional<int> whole_within(const Variant &p_value, int64_t p_min, int64_t p_max) {
	if (p_value.get_type() != Variant::INT) {
		return std::nullopt;
	}
	const int64_t n = p_value;
	return n >= p_min && n <= p_max ? std::optional<int>(int(n)) : std::nullopt;
}

std::optional<float> any_real(const Variant &p_value) {
	return real_within(p_value, -FLT_MAX, FLT_MAX);
}

std::optional<float> fraction_of_day(const Variant &p_value) {
	return real_within(p_value, 0.0f, 1.0f, true);
}

// Shorter than a second, a day would pass in a frame or two.
std::optional<float> seconds_per_day(const Variant &p_value) {
	return real_within(p_value, 1.0f, FLT_MAX);
}

std::optional<float> unit(const Variant &p_value) {
	return real_within(p_value, 0.0f, 1.0f);
}

// Day 1 or later; a later day than the sky counts to is brought down to its last.
std::optional<int> day_number(const Variant &p_value) {
	if (p_value.get_type() != Variant::INT || int64_t(p_value) < 1) {
		return std::nullopt;
	}
	return int(std::min<int64_t>(p_value, SkyCycle::MAX_DAY_COUNT));
}

std::optional<int> weather_kind(const Variant &p_value) {
	return whole_within(p_value, 0, 4);
}

std::optional<int> count(const Variant &p_value) {
	return whole_within(p_value, 0, INT32_MAX);
}

std::optional<int> any_int32(const Variant &p_value) {
	return whole_within(p_value, INT32_MIN, INT32_MAX);
}

std::optional<bool> flag(const Variant &p_value) {
	return p_value.get_type() == Variant::BOOL ? std::optional<bool>(bool(p_value)) : std::nullopt;
}

std::optional<String> text(const Variant &p_value) {
	const bool is_text = p_value.get_type() == Variant::STRING || p_value.get_type() == Variant::STRING_NAME;
	return is_text ? std::optional<String>(String(p_value)) : std::nullopt;
}

// A serial of at most p_max_pieces pieces between ";" (empty pieces counted only when p_count_empty): a
// list longer than its owner can hold is refused whole.
std::optional<String> serial(const Variant &p_value, int p_max_pieces, bool p_count_empty) {
	std::optional<String> serial = text(p_value);
	if (serial && (serial->length() > SaveSystem::MAX_SERIAL_LENGTH || serial->split(";", p_count_empty).size() > p_max_pieces)) {
		return std::nullopt;
	}
	return serial;
}

// The day and its tasks.
std::optional<String> daily_serial(const Variant &p_value) {
	return serial(p_value, 1 + GameDirector::MAX_DAILY_TASKS, false);
}

std::optional<String> farm_serial(const Variant &p_value) {
	return serial(p_value, GameDirector::FARM_PLOT_COUNT, true);
}

// The player's place is checked whole, once its three coordinates are read.
bool inside_world(float p_x, float p_y, float p_z) {
	const float half = TerrainBuilder::TERRAIN_SIZE * 0.5f;
	const auto within = [](float p_v, float p_min, float p_max) { return std::isfinite(p_v) && p_v >= p_min && p_v <= p_max; };
	return within(p_x, -half, half) && within(p_z, -half, half) && within(p_y, SaveSystem::WORLD_MIN_HEIGHT, SaveSystem::WORLD_MAX_HEIGHT);
}

// ---- The nodes the keys belong to, beside the save system -------------------------------------------

SkyCycle *sky(const SaveSystem &p_save) {
	return find_sibling<SkyCycle>(&p_save, "SkyCycle");
}

GameDirector *director(const SaveSystem &p_save) {
	return find_sibling<GameDirector>(&p_save, "GameDirector");
}

Node *homestead(const SaveSystem &p_save) {
	return find_sibling<Node>(&p_save, "Homestead");
}

Chest *chest(const SaveSystem &p_save) {
	return find_sibling<Chest>(&p_save, "Homestead/Chest");
}

CabinDoor *cabin_door(const SaveSystem &p_save) {
	return find_sibling<CabinDoor>(&p_save, "Homestead/CabinDoor");
}

ShellField *shells(const SaveSystem &p_save) {
	return find_sibling<ShellField>(&p_save, "Shells");
}

Player *player(const SaveSystem &p_save) {
	return p_save.find_player();
}

Mailbox *mailbox(const SaveSystem &p_save) {
	return find_sibling<Mailbox>(&p_save, "Homestead/Mailbox");
}

StewBowl *stew_bowl(const SaveSystem &p_save) {
	return find_sibling<StewBowl>(&p_save, "StewBowl");
}

ShipQuest *ship_quest(const SaveSystem &p_save) {
	return find_sibling<ShipQuest>(&p_save, "ShipQuest");
}

// ---- Getters and setters ------------------------------------------------------------------------------
// A getter takes the node's state into r_value and tells whether it had one to give; when it had none it
// leaves r_value alone, so the cached value is written. A setter pushes a loaded value into the node and
// tells whether the restore is done; the save system is passed to both for what a key needs of the others.

template <class M>
struct OwnerOf;
template <class T, class N>
struct OwnerOf<T N::*> {
	using type = N;
};
// The class a member or method belongs to.
template <auto MEMBER>
using owner_of = typename OwnerOf<decltype(MEMBER)>::type;

// A value read from a member, or returned by a method, of the node.
template <auto FROM, class V>
bool from(const SaveSystem &, const owner_of<FROM> &p_node, V &r_value) {
	if constexpr (std::is_member_function_pointer_v<decltype(FROM)>) {
		r_value = (p_node.*FROM)();
	} else {
		r_value = p_node.*FROM;
	}
	return true;
}

// A value written into a member, or handed to a method, of the node.
template <auto INTO, class V>
bool into(const SaveSystem &, owner_of<INTO> &p_node, const V &p_value) {
	if constexpr (std::is_member_function_pointer_v<decltype(INTO)>) {
		(p_node.*INTO)(p_value);
	} else {
		p_node.*INTO = p_value;
	}
	return true;
}

// A saved list, else a day-1 list of one berries task (target 6) carrying a count saved on its own.
bool restore_daily(const SaveSystem &p_save, GameDirector &p_director, const String &p_serial) {
	if (!p_serial.is_empty()) {
		p_director.apply_daily_serial(p_serial);
	} else if (p_save.director_count > 0) {
		p_director.apply_daily_serial("1;0," + String::num_int64(p_save.director_count) + ",6");
	}
	return true;
}

// The director holds a farm until its plots exist.
bool restore_farm(const SaveSystem &, GameDirector &p_director, const String &p_serial) {
	if (!p_serial.is_empty()) {
		p_director.apply_farm_serial(p_serial);
	}
	return true;
}

// A chest saved unlooted is left alone.
bool restore_chest(const SaveSystem &, Chest &p_chest, const bool &p_looted) {
	if (p_looted) {
		p_chest.set_looted(true);
	}
	return true;
}

// "0" closed, "1" or "-1" open to that side.
bool door_text(const SaveSystem &, const CabinDoor &p_door, String &r_state) {
	r_state = p_door.hinge.open_amount <= 0.5f ? "0" : (p_door.swing_sign > 0.0f ? "1" : "-1");
	return true;
}

// Any text but "1" and "-1", the empty one too, closes the door.
bool restore_door(const SaveSystem &, CabinDoor &p_door, const String &p_state) {
	if (p_state == "1") {
		p_door.set_open_state(true, 1);
	} else if (p_state == "-1") {
		p_door.set_open_state(true, -1);
	} else {
		p_door.set_open_state(false, 0);
	}
	return true;
}

const char *const SHUTTERS[4] = { "ShutterFL", "ShutterFR", "ShutterL", "ShutterB" };

ShutterWindow *shutter(const Node &p_homestead, int p_index) {
	return Object::cast_to<ShutterWindow>(p_homestead.get_node_or_null(NodePath(SHUTTERS[p_index])));
}

// "1" or "0" for each shutter, joined by ","; only a homestead with all four has a text to give.
bool windows_text(const SaveSystem &, const Node &p_homestead, String &r_open) {
	PackedStringArray open;
	for (int i = 0; i < 4; i++) {
		const ShutterWindow *window = shutter(p_homestead, i);
		if (!window) {
			return false;
		}
		open.push_back(window->hinge.open_amount > 0.5f ? "1" : "0");
	}
	r_open = String(",").join(open);
	return true;
}

// Each shutter there opens exactly when its piece is "1"; empty pieces count, missing ones close.
bool restore_windows(const SaveSystem &, Node &p_homestead, const String &p_open) {
	const PackedStringArray pieces = p_open.split(",", true);
	for (int i = 0; i < 4; i++) {
		if (ShutterWindow *window = shutter(p_homestead, i)) {
			window->set_open_state(i < pieces.size() && pieces[i] == "1");
		}
	}
	return true;
}

// A mask of another length is ignored, and the shells stay as they are.
bool restore_shells(const SaveSystem &, ShellField &p_shells, const String &p_mask) {
	if (p_mask.length() == ShellField::SHELL_COUNT) {
		p_shells.apply_collected_mask(p_mask);
	}
	return true;
}

// While the ship carries the player away the file keeps the place from before the departure; a player
// that has already left the tree (the scene closing around us) has no place to report.
bool has_place(const SaveSystem &p_save, const Player &p_player) {
	const ShipQuest *ship = ship_quest(p_save);
	return !(ship && ship->departing) && p_player.is_inside_tree();
}

bool place_taken(const SaveSystem &p_save, const Player &p_player, bool &r_saved) {
	if (!has_place(p_save, p_player)) {
		return false;
	}
	r_saved = true;
	return true;
}

template <int AXIS>
bool save_system_place(const SaveSystem &p_save, const Player &p_player, float &r_coordinate) {
	if (!has_place(p_save, p_player)) {
		return false;
	}
	r_coordinate = p_player.get_global_position()[AXIS];
	return true;
}

// The whole place goes back with its last coordinate, and only when one was saved.
bool restore_place(const SaveSystem &p_save, Player &p_player, const float &p_z) {
	if (!p_save.player_saved) {
		return false;
	}
	p_player.set_global_position(Vector3(p_save.player_x, p_save.player_y, p_z));
	p_player.set_velocity(Vector3());
	return true;
}

bool restore_wishes(const SaveSystem &, Player &p_player, const int &p_wishes) {
	p_player.star_wishes = std::max(p_wishes, 0);
	return true;
}

// An empty text is not applied.
bool restore_ship(const SaveSystem &, ShipQuest &p_ship, const String &p_text) {
	if (!p_text.is_empty()) {
		p_ship.apply_save_string(p_text);
	}
	return true;
}

// ---- The table ------------------------------------------------------------------------------------------

// When a loaded value goes back into its node: at once, as the file is read (retried each frame until the
// sky is there, then never again), or deferred to the first frame in which the node can be found, with the
// flag that marks it done until the next load. A key with no setter of its own rides with another's.
struct Restore {
	bool SaveSystem::*done = nullptr;
};
constexpr Restore AT_ONCE{};
constexpr Restore deferred(bool SaveSystem::*p_done) {
	return Restore{ p_done };
}

// What a save writes for a key whose node is absent: its cached value, or nothing at all.
enum class Absent {
	WRITE_CACHE,
	LEAVE_OUT,
};

// A key's default on reading: a value, or the cached value (CACHED). Texts are given as literals, so the
// table holds no String and is built before the engine is.
template <class T>
using Fallback = std::optional<std::conditional_t<std::is_same_v<T, String>, const char *, T>>;
constexpr std::nullopt_t CACHED = std::nullopt;

template <class N, class T>
struct SaveRow {
	const char *key;
	T SaveSystem::*value;
	N *(*node)(const SaveSystem &);
	bool (*get)(const SaveSystem &, const N &, T &);
	bool (*set)(const SaveSystem &, N &, const T &);
	std::optional<T> (*check)(const Variant &);
	Fallback<T> fallback;
	Restore when;
	Absent absent;
};

template <class X>
struct Exactly {
	using type = X;
};
// A parameter that takes its type from the others instead of lending it, so that getters, setters and
// checks given by name find their overload.
template <class X>
using exactly = typename Exactly<X>::type;

template <class N, class T>
constexpr SaveRow<N, T> row(const char *p_key, T SaveSystem::*p_value, N *(*p_node)(const SaveSystem &), exactly<bool (*)(const SaveSystem &, const N &, T &)> p_get,
		exactly<bool (*)(const SaveSystem &, N &, const T &)> p_set, exactly<std::optional<T> (*)(const Variant &)> p_check, exactly<Fallback<T>> p_fallback, Restore p_when,
		Absent p_absent = Absent::WRITE_CACHE) {
	return SaveRow<N, T>{ p_key, p_value, p_node, p_get, p_set, p_check, p_fallback, p_when, p_absent };
}

// The file's keys, in the order they are written, read and restored: key, cached value, node, getter,
// setter, check, default, restore (and, for the director's keys, what is written without it). The weather
// comes before the amounts it eases: set_weather sets its own targets and hold, and the amounts of the
// moment are put back after it. A missing coordinate reads as NaN, so a place with a part missing is none.
constexpr float NO_COORDINATE = std::numeric_limits<float>::quiet_NaN();
constexpr auto SAVE_TABLE = std::make_tuple(
		row("time_of_day", &SaveSystem::time_of_day, sky, from<&SkyCycle::time_of_day>, into<&SkyCycle::time_of_day>, fraction_of_day, CACHED, AT_ONCE),
		row("day_length", &SaveSystem::day_length, sky, from<&SkyCycle::day_length>, into<&SkyCycle::day_length>, seconds_per_day, CACHED, AT_ONCE),
		row("day_count", &SaveSystem::day_count, sky, from<&SkyCycle::day_count>, into<&SkyCycle::day_count>, day_number, CACHED, AT_ONCE),
		row("weather", &SaveSystem::weather, sky, from<&SkyCycle::weather>, into<&SkyCycle::set_weather>, weather_kind, CACHED, AT_ONCE),
		row("cloud", &SaveSystem::cloud, sky, from<&SkyCycle::cloud>, into<&SkyCycle::cloud>, unit, CACHED, AT_ONCE),
		row("cloud_target", &SaveSystem::cloud_target, sky, from<&SkyCycle::cloud_target>, into<&SkyCycle::cloud_target>, unit, CACHED, AT_ONCE),
		row("rain", &SaveSystem::rain, sky, from<&SkyCycle::rain_amount>, into<&SkyCycle::rain_amount>, unit, CACHED, AT_ONCE),
		row("rain_target", &SaveSystem::rain_target, sky, from<&SkyCycle::rain_target>, into<&SkyCycle::rain_target>, unit, CACHED, AT_ONCE),
		row("snow", &SaveSystem::snow, sky, from<&SkyCycle::snow_amount>, into<&SkyCycle::snow_amount>, unit, CACHED, AT_ONCE),
		row("snow_target", &SaveSystem::snow_target, sky, from<&SkyCycle::snow_target>, into<&SkyCycle::snow_target>, unit, CACHED, AT_ONCE),
		row("director_count", &SaveSystem::director_count, director, from<&GameDirector::berry_count>, nullptr, count, CACHED, AT_ONCE, Absent::LEAVE_OUT),
		row("director_done", &SaveSystem::director_done, director, from<&GameDirector::all_done>, nullptr, flag, CACHED, AT_ONCE, Absent::LEAVE_OUT),
		row("director_daily", &SaveSystem::director_daily, director, from<&GameDirector::get_daily_serial>, restore_daily, daily_serial, "", AT_ONCE, Absent::LEAVE_OUT),
		row("farm_plots", &SaveSystem::farm_plots, director, from<&GameDirector::get_farm_serial>, restore_farm, farm_serial, "", AT_ONCE, Absent::LEAVE_OUT),
		row("chest_looted", &SaveSystem::chest_looted, chest, from<&Chest::looted>, restore_chest, flag, false, AT_ONCE),
		row("door_state", &SaveSystem::door_state, cabin_door, door_text, restore_door, text, "", AT_ONCE),
		row("windows_open", &SaveSystem::windows_open, homestead, windows_text, restore_windows, text, "", AT_ONCE),
		row("shells_mask", &SaveSystem::shells_mask, shells, from<&ShellField::get_collected_mask>, restore_shells, text, "", deferred(&SaveSystem::shells_restored)),
		row("player_saved", &SaveSystem::player_saved, player, place_taken, nullptr, flag, false, deferred(&SaveSystem::player_restored)),
		row("player_x", &SaveSystem::player_x, player, save_system_place<0>, nullptr, any_real, NO_COORDINATE, deferred(&SaveSystem::player_restored)),
		row("player_y", &SaveSystem::player_y, player, save_system_place<1>, nullptr, any_real, NO_COORDINATE, deferred(&SaveSystem::player_restored)),
		row("player_z", &SaveSystem::player_z, player, save_system_place<2>, restore_place, any_real, NO_COORDINATE, deferred(&SaveSystem::player_restored)),
		row("star_wishes", &SaveSystem::star_wishes, player, from<&Player::star_wishes>, restore_wishes, any_int32, 0, deferred(&SaveSystem::wishes_restored)),
		row("mailbox_read_day", &SaveSystem::mailbox_read_day, mailbox, from<&Mailbox::read_day>, into<&Mailbox::set_read_day>, any_int32, -1, deferred(&SaveSystem::mailbox_restored)),
		row("stew_bowls", &SaveSystem::stew_bowls, stew_bowl, from<&StewBowl::bowls_left>, into<&StewBowl::set_bowls_left>, any_int32, 3, deferred(&SaveSystem::stew_restored)),
		row("ship_quest", &SaveSystem::ship_quest, ship_quest, from<&ShipQuest::get_save_string>, restore_ship, text, "", deferred(&SaveSystem::ship_restored)));

template <class F>
void for_each_row(F &&p_visit) {
	std::apply([&p_visit](const auto &...p_rows) { (p_visit(p_rows), ...); }, SAVE_TABLE);
}

// Pushes a row's loaded value into its node when the node is there; tells whether the restore is done.
template <class Row>
bool restore(const SaveSystem &p_save, const Row &p_row) {
	auto *node = p_row.node(p_save);
	return node && p_row.set(p_save, *node, p_save.*p_row.value);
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
			if (in_editor()) {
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
			if (in_editor()) {
				return;
			}
			save_now();
		} break;
		default:
			break;
	}
}

Player *SaveSystem::find_player() const {
	return find_below_parent<Player>(this, "Player");
}

bool SaveSystem::get_has_save() const {
	return FileAccess::file_exists(SAVE_PATH);
}

bool SaveSystem::save_now() {
	if (!sky(*this)) {
		return false;
	}
	Ref<ConfigFile> file;
	file.instantiate();
	for_each_row([this, &file](const auto &p_row) {
		auto &value = this->*p_row.value;
		if (const auto *node = p_row.node(*this)) {
			p_row.get(*this, *node, value);
		} else if (p_row.absent == Absent::LEAVE_OUT) {
			return;
		}
		file->set_value(SECTION, p_row.key, value);
	});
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
	for_each_row([this, &p_file](const auto &p_row) {
		using Value = std::decay_t<decltype(this->*p_row.value)>;
		const Variant stored = p_file->has_section_key(SECTION, p_row.key) ? p_file->get_value(SECTION, p_row.key) : Variant();
		if (const std::optional<Value> checked = p_row.check(stored)) {
			this->*p_row.value = *checked;
		} else if (p_row.fallback) {
			this->*p_row.value = Value(*p_row.fallback);
		}
		if (p_row.when.done) {
			this->*p_row.when.done = false;
		}
	});
	// A place outside the world, or one with a part missing, is no place: the player keeps the spawn.
	if (!inside_world(player_x, player_y, player_z)) {
		player_saved = false;
		player_x = 0.0f;
		player_y = 0.0f;
		player_z = 0.0f;
	}
}

void SaveSystem::apply_loaded() {
	if (!loaded) {
		applied = true;
		return;
	}
	if (!sky(*this)) {
		return;
	}
	// Nodes missing at this moment are not tried again.
	for_each_row([this](const auto &p_row) {
		if (p_row.set && !p_row.when.done) {
			restore(*this, p_row);
		}
	});
	applied = true;
}

void SaveSystem::_restore_deferred() {
	// No deferred part ever gives up: a node that never shows up is looked for every frame.
	for_each_row([this](const auto &p_row) {
		if (p_row.set && p_row.when.done && !(this->*p_row.when.done) && restore(*this, p_row)) {
			this->*p_row.when.done = true;
		}
	});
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
