#pragma once

#include "kit/clips.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/canvas_layer.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <cstdint>
#include <random>
#include <vector>

namespace godot {

class BeachShell;
class TerrainBuilder;

// Ten shells along the lake beach, "Shells" in the main scene. It spawns them in the same places every
// game, counts the pickups in a small wooden counter, chimes for each one and reports it to the director,
// and for the tenth hangs a wind chime of five shells by the bench that rings now and then. Which shells
// are taken is the ten-character mask the save game keeps ("1" taken, "0" still on the beach).
class ShellField : public Node3D {
	GDCLASS(ShellField, Node3D)

public:
	static constexpr int SHELL_COUNT = 10;
	static constexpr uint32_t LAYOUT_SEED = 20260909;
	static constexpr uint32_t RING_SEED = 20260910;
	static constexpr int CHIME_FRAMES = 13671;
	// World x of each shell, west to east.
	static const float SHELL_X[SHELL_COUNT];
	// Beyond this distance from the reward chime the player hears no rings.
	static constexpr float RING_RANGE = 16.0f;

	std::vector<BeachShell *> shells;
	std::vector<bool> collected;
	TerrainBuilder *terrain = nullptr;
	AudioStreamPlayer3D *pickup_player = nullptr;
	// Shared by the pickup and the reward's voice.
	Ref<AudioStreamWAV> chime_stream;
	ClipJob chime_job;
	CanvasLayer *hud_layer = nullptr;
	// Null until the counter is built.
	Label *counter_label = nullptr;
	// The reward under the bench; non-null once it hangs, and it is never taken down.
	Node3D *chime = nullptr;
	AudioStreamPlayer3D *chime_voice = nullptr;
	float ring_timer = 9.0f;
	float sway_time = 0.0f;
	// Ring pitch and interval only.
	std::mt19937 rng{ RING_SEED };

private:
protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	String get_collected_mask() const;
	void apply_collected_mask(const String &p_mask);
	int get_collected_count() const;
	int get_total() const { return static_cast<int>(collected.size()); }
	bool get_has_reward() const { return chime != nullptr; }

	void spawn_shells();
	void collect_shell(int p_index, const Vector3 &p_player_pos);
	void update_hud();
	void build_reward_chime();
	// One frame: the reward sways and now and then rings.
	void advance(float p_delta);
	static ClipSamples synth_chime();
	static Ref<AudioStreamWAV> make_chime_sound();
};

} // namespace godot
