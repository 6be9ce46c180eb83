#pragma once

#include "interactables/interactable.h"
#include "kit/clips.h"
#include "kit/node_ref.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

class SkyCycle;

// A carpenter's bench with a vice, a saw and a hand plane. Each use pushes the plane along the top for a
// second with a rasping stroke; snow settles on the top in snowy weather.
class Workbench : public Interactable {
	GDCLASS(Workbench, Interactable)

public:
	static constexpr int PLANE_FRAMES = 11025;
	static constexpr uint32_t PLANE_SEED = 6613;
	static constexpr float STROKE_TIME = 1.0f;
	static constexpr float PLANE_REST_X = -0.28f;

	Node3D *plane = nullptr;
	Node3D *shavings = nullptr;
	MeshInstance3D *snow_cap = nullptr;
	AudioStreamPlayer3D *plane_player = nullptr;
	Ref<AudioStreamWAV> plane_sound;
	ClipJob plane_job;
	NodeRef<SkyCycle> sky;
	// Time left of the stroke; the bench is working while it is above 0.
	float work_timer = 0.0f;
	float clock = 0.0f;
	int uses = 0;

	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override { return 2.1f; }
	bool requires_line_of_sight() const override { return false; }
	void interact(const Vector3 &p_player_pos) override;

	int get_uses() const { return uses; }
	bool is_working() const { return work_timer > 0.0f; }

	// Half a second of noise less its low-passed part, fluttering at 3.5 Hz under a half-sine.
	static ClipSamples synth_plane();
	static Ref<AudioStreamWAV> make_plane_sound();

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
	void process_frame(float p_delta);
};

} // namespace godot
