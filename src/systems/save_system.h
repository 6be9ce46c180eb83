#pragma once

#include <godot_cpp/classes/config_file.hpp>
#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/string.hpp>

#include <cstdint>

namespace godot {

class Player;

// Keeps the world between runs in "user://savegame.cfg", section "game": the sky's clock and weather,
// the day's list and the farm, the homestead's chest, door and shutters, the shells, the player and the
// small keepsakes of the props. It writes every 30 s of play, when it leaves the tree and when the window
// is asked to close. At start it pushes the sky, the director and the homestead at once and the rest in
// the first frame in which each node can be found.
//
// Every value keeps a cached copy: a key whose node is absent when saving is written from the cache, so
// the state of an object that is missing this run passes unchanged from one save to the next. The keys
// are one table in save_system.cpp, a row each with its node and the typed calls that read and restore
// it; saving, reading and restoring walk the table in the file's order.
class SaveSystem : public Node {
	GDCLASS(SaveSystem, Node)

public:
	struct LogFileInfo {
		String name;
		uint64_t size = 0;
		uint64_t modified_time = 0;
	};

	static constexpr const char *SAVE_PATH = "user://savegame.cfg";
	static constexpr const char *SECTION = "game";
	static constexpr float AUTOSAVE_SECONDS = 30.0f;
	static constexpr uint64_t LOG_LIMIT_BYTES = 10485760;
	static constexpr uint64_t LOG_KEEP_BYTES = 8388608;
	// A restored player must stand inside the world, else the spawn stands: over the terrain's square, and
	// between the depth at which the player's own fall reset would catch it and far above the mountain's
	// top (the ground reaches about 46 m).
	static constexpr float WORLD_MIN_HEIGHT = -60.0f;
	static constexpr float WORLD_MAX_HEIGHT = 200.0f;
	// Serials are refused beyond this, well over twice the longest a full list or farm can write.
	static constexpr int64_t MAX_SERIAL_LENGTH = 256;

	bool applied = false;
	bool loaded = false;
	float autosave_timer = 0.0f;
	float time_of_day = 0.32f;
	float day_length = 240.0f;
	int day_count = 1;
	int weather = 0;
	float cloud = 0.0f;
	float cloud_target = 0.0f;
	float rain = 0.0f;
	float rain_target = 0.0f;
	float snow = 0.0f;
	float snow_target = 0.0f;
	int director_count = 0;
	bool director_done = false;
	String director_daily;
	String farm_plots;
	bool chest_looted = false;
	String door_state;
	String windows_open;
	String shells_mask;
	bool shells_restored = false;
	bool player_saved = false;
	float player_x = 0.0f;
	float player_y = 0.0f;
	float player_z = 0.0f;
	bool player_restored = false;
	int star_wishes = 0;
	int mailbox_read_day = -1;
	int stew_bowls = 3;
	bool wishes_restored = false;
	bool mailbox_restored = false;
	bool stew_restored = false;
	String ship_quest;
	bool ship_restored = false;

private:
	void _read_values(const Ref<ConfigFile> &p_file);
	void _restore_deferred();

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	bool save_now();
	bool load_now();
	bool get_has_save() const;
	void trim_logs();

	bool read_file();
	void apply_loaded();
	Player *find_player() const;
};

} // namespace godot
