#pragma once

#include <godot_cpp/classes/audio_stream.hpp>
#include <godot_cpp/classes/font.hpp>
#include <godot_cpp/classes/immediate_mesh.hpp>
#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <array>
#include <cstdint>
#include <random>

namespace godot {

class AudioStreamPlayer;
class CanvasLayer;
class ColorRect;
class IceHole;
class Label;
class MeshInstance3D;
class Node3D;
class OmniLight3D;
class Panel;
class Player;
class SkyCycle;
class TerrainBuilder;

// Fishing from the shore, the dock, the rowboat and, in deep winter, through the ice hole. One cast at a
// time runs as a five-state machine driven every frame by F (hold to charge, release to cast, press
// again to reel in), the left mouse button (hold to pull while reeling) and B (the fish book). The
// catches per species and the longest fish of each are kept in their own records file.
class FishingSystem : public Node {
	GDCLASS(FishingSystem, Node)

public:
	enum State {
		STATE_IDLE = 0,
		STATE_WAITING = 1,
		STATE_REELING = 2,
		STATE_LANDING = 3,
		STATE_ESCAPED = 4,
	};
	static constexpr int SPECIES_COUNT = 6;
	static constexpr const char *RECORDS_PATH = "user://fishing_records.cfg";

	// The six species by index: name, model tint, whether the book hints it as a night fish.
	static String species_name(int p_species);
	static Color species_tint(int p_species);
	static bool is_night_species(int p_species);

	// The state of one cast and the tallies: the screens, the gear and the tests read them.
	Player *player = nullptr;
	TerrainBuilder *terrain = nullptr;
	SkyCycle *sky = nullptr;
	IceHole *ice_hole = nullptr;
	// The float's and the ripple's height; the system's own copy, never refreshed from the terrain.
	float water_level = -0.55f;
	std::mt19937 rng{ 20261001u };
	int state = STATE_IDLE;
	// Landing time in state 3, the pause after an escape in state 4, the message's time left in state 0.
	float state_timer = 0.0f;
	bool f_was_down = false;
	bool b_was_down = false;
	// F must be let go before a new charge.
	bool need_release = false;
	float release_cooldown = 0.0f;
	bool charging = false;
	float charge = 0.0f;
	bool near_shore = false;
	// How long a refused cast's reason stays in the prompt line before the charging prompt returns.
	float refusal_timer = 0.0f;
	Vector3 cast_origin;
	Vector3 spot;
	bool at_ice_hole = false;
	bool strong_fish = false;
	float bite_timer = 0.0f;
	float swim_phase = 0.0f;
	int species = 0;
	float fish_size = 0.0f;
	float tension = 0.0f;
	float zone_center = 0.5f;
	float zone_half_width = 0.16f;
	float hold_progress = 0.0f;
	float hold_required = 3.0f;
	float escape_timer = 0.0f;
	float escape_limit = 2.5f;
	float zone_drift = 0.0f;
	int caught_count = 0;
	int32_t catch_counts[SPECIES_COUNT] = {};
	float best_sizes[SPECIES_COUNT] = {};
	bool book_open = false;
	bool boat_hint_shown = false;
	bool night_hint_shown = false;
	float clock = 0.0f;
	float cast_flick = 0.0f;
	float ripple_time = 0.0f;
	float ripple_duration = 0.75f;
	bool ripple_active = false;
	// False while a damaged records file could not be moved aside: it is never written over.
	bool records_writable = true;

private:
	CanvasLayer *fishing_ui = nullptr;
	Label *prompt_label = nullptr;
	Label *message_label = nullptr;
	Panel *reel_panel = nullptr;
	ColorRect *zone_bar = nullptr;
	ColorRect *marker_bar = nullptr;
	ColorRect *progress_bar = nullptr;
	CanvasLayer *book_ui = nullptr;
	Label *book_label = nullptr;
	Ref<Font> font;

	MeshInstance3D *cast_ripple = nullptr;
	Ref<StandardMaterial3D> ripple_material;
	Node3D *bobber = nullptr;
	Ref<StandardMaterial3D> bobber_tip_material;
	OmniLight3D *bobber_light = nullptr;
	Node3D *fish_model = nullptr;
	Node3D *rod = nullptr;
	MeshInstance3D *line = nullptr;
	Ref<ImmediateMesh> line_mesh;

	Ref<AudioStream> sound_cast;
	Ref<AudioStream> sound_bite;
	Ref<AudioStream> sound_catch;
	Ref<AudioStream> sound_escape;
	AudioStreamPlayer *voice = nullptr;

	// The position, the float's water level and the terrain's height-field inputs (its water level
	// included), kept as exact bits, so only the very same inputs reuse the answer.
	struct ShoreQuery {
		std::array<uint32_t, 21> bits = {};
		uint64_t terrain_id = 0;
		bool boating = false;
		bool operator==(const ShoreQuery &p_other) const { return bits == p_other.bits && terrain_id == p_other.terrain_id && boating == p_other.boating; }
	};
	// The last shore answer and what it was asked with: a player standing still costs no height samples.
	mutable ShoreQuery last_shore_query;
	mutable bool last_shore_answer = false;
	mutable bool last_shore_known = false;

	// One frame, in the order the controller runs it.
	void _book_key();
	bool _find_links();
	void _update_bobber_light();
	void _charging_step(bool p_f_down, bool p_f_released, float p_dt);
	void _waiting_step(bool p_f_pressed, float p_dt);
	void _landing_step(float p_dt);
	void _escaped_step(float p_dt);
	void _update_ice_flag();
	void _update_ripple(float p_dt);
	void _update_line(float p_dt);

	// The screens (fishing_screens.cpp).
	void build_ui();
	void build_book_ui();
	void refresh_book_text();
	void _show_prompt(const String &p_text);
	void _hide_prompt();
	void _set_reel_widgets_visible(bool p_visible);

	// The gear (fishing_tackle.cpp).
	void build_cast_ripple();
	void build_rod();
	Vector3 rod_tip_position() const;
	void start_ripple(const Vector3 &p_position);
	void _apply_fish_look(float p_scale);

	void _refuse_cast(const String &p_text);
	// The shore test itself, without the last answer.
	bool _shore_test(const Vector3 &p_position, bool p_boating) const;

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	bool is_charging() const { return charging; }
	bool is_near_shore() const { return near_shore; }
	int get_caught_count() const { return caught_count; }
	int get_current_species() const { return species; }
	int debug_pick_species(bool p_night);
	int get_state() const { return state; }
	void close_book();
	void open_book();
	float get_bobber_light_energy() const;
	bool get_bobber_light_visible() const;

	// The steps the other parts of fishing call.
	void play_sound(const Ref<AudioStream> &p_stream, float p_volume_db);
	void show_message(const String &p_text, float p_seconds);
	void reset_line();
	void start_bite();
	void land_fish();
	void fish_escaped();
	// The shore test: whether charging is offered at p_position.
	bool check_near_shore(const Vector3 &p_position) const;
	void cast_line(float p_charge);
	void update_reel(bool p_mouse_held, float p_dt);
	// One species roll; advances the generator.
	int pick_species(bool p_night);

	// The records file: read once at READY, written after every catch and on leaving the tree.
	void load_records();
	// True when the file was written whole.
	bool save_records();
	// The fish book's text from the tallies.
	String book_text() const;
};

} // namespace godot
