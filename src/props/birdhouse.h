#pragma once

#include "interactables/interactable.h"
#include "kit/clips.h"
#include "kit/node_ref.h"

#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/shader.hpp>

namespace godot {

class AudioStreamPlayer3D;
class MeshInstance3D;
class SkyCycle;

// The bluebird box on its post; its two birds come and go between the perch and the nest hole on fixed
// timers, by day in fair weather and while nobody stands close.
class Birdhouse : public Interactable {
	GDCLASS(Birdhouse, Interactable)

public:
	static constexpr int BIRD_COUNT = 2;
	static constexpr int CHIRP_FRAMES = 4851;
	// Birds keep away from a player this close to the point just below the box.
	static constexpr float SHY_DISTANCE = 2.0f;
	// A bird waiting outside in foul weather goes in this long after fair weather returns.
	static constexpr float WAIT_OUTSIDE = 1.5f;

	Node3D *birds[BIRD_COUNT] = {};
	// Per bird its wing on the −x side, then its wing on the +x side.
	MeshInstance3D *wings[BIRD_COUNT][2] = {};
	NodeRef<Node3D> player;
	NodeRef<SkyCycle> sky;
	AudioStreamPlayer3D *chirp_voice = nullptr;
	Ref<AudioStreamWAV> chirp_sound;
	ClipJob chirp_job;
	float time = 0.0f;
	// Staggered so the two birds never start out in step.
	float bird_timer[BIRD_COUNT] = { 2.0f, 5.0f };
	bool bird_inside[BIRD_COUNT] = { false, false };
	int birds_visible = 0;
	int peeks = 0;

	// Bird p_index's base time: its stays inside last this plus 3 s, those outside this plus 1 s.
	static float base_time(int p_index) { return 3.0f * static_cast<float>(p_index) + 4.0f; }
	// True by day while it neither snows nor rains hard; always without a sky.
	static bool fair_weather(const SkyCycle *p_sky);
	// The bluebird's rising and falling whistle with a breath of noise.
	static ClipSamples synth_chirp();
	static Ref<AudioStreamWAV> make_chirp();

	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override { return 2.4f; }
	bool requires_line_of_sight() const override { return false; }
	void interact(const Vector3 &p_player_pos) override;

	int get_birds_visible() const;
	int get_peeks() const;

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
	void build_bird(int p_index, const Ref<Shader> &p_shader);
	void process_frame(float p_delta);
	// Switches bird p_index between outside and inside and restarts its timer for the new stay.
	void change_state(int p_index);
	void pose_bird(int p_index);
	void chirp();
};

} // namespace godot
