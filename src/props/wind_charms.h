#pragma once

#include "kit/clips.h"
#include "kit/node_ref.h"

#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>

#include <random>

namespace godot {

class AudioStreamPlayer3D;
class MeshInstance3D;
class SkyCycle;

// The cabin's wind things: a weather vane on the roof, a five-tube chime on the porch and a garland of
// string bulbs that glow at night. They hang under the sibling "Homestead" in its frame; this node only
// marks where the chime sounds and where the player's distance is measured from. Its own smoothed wind,
// made from the rain and snow and a slow gust, drives all three.
class WindCharms : public Node3D {
	GDCLASS(WindCharms, Node3D)

public:
	static constexpr int TUBE_COUNT = 5;
	static constexpr int BULB_COUNT = 9;
	static constexpr int CHIME_FRAMES = 28664;
	// The chime rings only in more wind than this, and never for a player this far away or farther.
	static constexpr float CHIME_MIN_WIND = 0.28f;
	static constexpr float CHIME_HEARING = 26.0f;

	NodeRef<SkyCycle> sky;
	// Built under the homestead, which owns them: held by reference, so they read as gone if it frees them.
	NodeRef<Node3D> vane;
	NodeRef<Node3D> porch_chime;
	NodeRef<Node3D> tubes[TUBE_COUNT];
	NodeRef<Node3D> bulbs[BULB_COUNT];
	NodeRef<MeshInstance3D> bulb_meshes[BULB_COUNT];
	Ref<StandardMaterial3D> bulb_material;
	AudioStreamPlayer3D *chime_voice = nullptr;
	Ref<AudioStreamWAV> chime_stream;
	ClipJob chime_job;
	float clock = 0.0f;
	float vane_target = 0.3f;
	float wind = 0.3f;
	float chime_timer = 2.0f;
	std::mt19937 rng{ 20261231u };

	// The five-note chime, the same on every run.
	static ClipSamples synth_chime();
	static Ref<AudioStreamWAV> make_chime_clip();

	float get_wind() const { return wind; }
	float get_vane_rotation() const;
	int get_tube_count() const;
	bool get_chime_ready() const { return chime_stream.is_valid(); }
	bool get_chime_playing() const;
	int get_bulb_count() const;
	float get_bulb_energy() const;

	// One frame: wind, vane, chime and bulbs, then a chime attempt when its timer runs out.
	void advance(float p_delta);

private:
	void _build(Node3D *p_homestead);
	void _try_chime();

protected:
	static void _bind_methods();
	void _notification(int p_what);
};

} // namespace godot
