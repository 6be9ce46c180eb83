#pragma once

#include "kit/node_ref.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/shader_material.hpp>

#include <random>
#include <vector>

namespace godot {

class SkyCycle;

// Icicles on the cabin's front and side eaves, built under "Homestead" in its local space. They grow
// while snow lies and melt away when it goes; in thaw weather meltwater drips from the front eave and a
// soft drop sounds every few seconds from the field's own voice.
class IcicleField : public Node3D {
	GDCLASS(IcicleField, Node3D)

public:
	static constexpr int FRONT_COUNT = 11;
	static constexpr int SIDE_COUNT = 4;
	static constexpr int DROP_FRAMES = 3969;

	struct Icicle {
		Node3D *holder = nullptr;
		// Metres at full growth.
		float length = 0.0f;
		float phase = 0.0f;
	};

	std::vector<Icicle> icicles;
	NodeRef<SkyCycle> sky;
	Ref<ShaderMaterial> material;
	CPUParticles3D *drip = nullptr;
	AudioStreamPlayer3D *drop_player = nullptr;
	Ref<AudioStreamWAV> drop_stream;
	float time = 0.0f;
	// Runs only in thaw weather and keeps what is left when the thaw ends.
	float drop_timer = 3.0f;
	float grow = 0.0f;
	std::mt19937 rng{ 20261201u };

	// How long the icicles want to be (0 to 1) at snow amount p_snow.
	static float grow_target(float p_snow);
	// A little snow and not much rain: the eaves drip.
	static bool is_thaw(float p_snow, float p_rain);
	// The falling plink of one meltwater drop.
	static Ref<AudioStreamWAV> make_drop_clip();

private:
	void _build_icicles();
	void _add_icicle(Node3D *p_homestead, const Ref<Mesh> &p_mesh, const Vector3 &p_position, float p_length, float p_phase);

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	int get_icicle_count() const;
	int get_visible_count() const;
	bool get_drip_emitting() const;
	bool get_drop_ready() const;
	float get_grow() const { return grow; }

	// One frame of growing, melting and dripping.
	void advance(float p_dt);
};

} // namespace godot
