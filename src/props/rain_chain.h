#pragma once

#include "kit/clips.h"
#include "kit/node_ref.h"

#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>

#include <cstdint>

namespace godot {

class AudioStreamPlayer3D;
class MeshInstance3D;
class MultiMeshInstance3D;
class SkyCycle;

// A copper rain chain of ten cups hanging from the eaves into a small basin. It answers only the
// weather: wet and swaying in rain, with beads running down and ripples in the basin; frosted in snow.
class RainChain : public Node3D {
	GDCLASS(RainChain, Node3D)

public:
	static constexpr int CUP_COUNT = 10;
	static constexpr int BEAD_COUNT = 8;
	static constexpr int RIPPLE_COUNT = 3;
	static constexpr int TRICKLE_SAMPLES = 88200;
	static constexpr uint32_t TRICKLE_SEED = 7106u;

	Node3D *chain_root = nullptr;
	MultiMeshInstance3D *cups = nullptr;
	MultiMeshInstance3D *cup_holes = nullptr;
	MultiMeshInstance3D *links = nullptr;
	MultiMeshInstance3D *frost_caps = nullptr;
	MultiMeshInstance3D *beads = nullptr;
	Ref<MultiMesh> cups_mm;
	Ref<MultiMesh> cup_holes_mm;
	Ref<MultiMesh> links_mm;
	Ref<MultiMesh> frost_caps_mm;
	Ref<MultiMesh> beads_mm;
	MeshInstance3D *ripples[RIPPLE_COUNT] = {};
	Ref<StandardMaterial3D> bead_mat;
	Ref<StandardMaterial3D> chain_mat;
	Ref<StandardMaterial3D> frost_mat;
	Ref<StandardMaterial3D> ripple_mats[RIPPLE_COUNT];
	Ref<StandardMaterial3D> water_mat;
	AudioStreamPlayer3D *trickle_player = nullptr;
	Ref<AudioStreamWAV> trickle_stream;
	ClipJob trickle_job;
	NodeRef<SkyCycle> sky;
	float clock = 0.0f;
	float wet_level = 0.0f;
	float frost_level = 0.0f;
	float sway_amp = 0.0f;
	// The wet level last written into the chain colour; below any real level so the first frame writes it.
	float tinted_wet = -1.0f;
	float bead_phase[BEAD_COUNT] = {};
	float ripple_age[RIPPLE_COUNT] = {};
	int next_ripple = 0;
	int bead_visible = 0;
	int active_ripples = 0;

	int get_cup_count() const { return CUP_COUNT; }
	int get_bead_visible() const { return bead_visible; }
	float get_wet_level() const { return wet_level; }
	float get_frost_level() const { return frost_level; }
	float get_sway_amp() const { return sway_amp; }
	int get_active_ripples() const { return active_ripples; }
	bool get_trickle_playing() const;

	// Four seconds of water running through the cups, with a few bright drips; loops whole.
	static ClipSamples synth_trickle();
	static Ref<AudioStreamWAV> make_trickle_sound();

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build_chain();
	void process_frame(float p_delta);
	void start_ripple();
};

} // namespace godot
