#pragma once

#include "interactables/interactable.h"
#include "kit/clips.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

// A hand mill: E turns the stone wheel for two seconds with a grinding rumble, and each grind adds a
// quarter measure of flour to the heap in the trough.
class Millstone : public Interactable {
	GDCLASS(Millstone, Interactable)

public:
	static constexpr int GRIND_FRAMES = 44100;
	static constexpr uint32_t GRIND_SEED = 7137u;
	static constexpr float GRIND_TIME = 2.0f;

	Node3D *stone_wheel = nullptr;
	Node3D *crank = nullptr;
	MeshInstance3D *flour_pile = nullptr;
	AudioStreamPlayer3D *grind_voice = nullptr;
	Ref<AudioStreamWAV> grind_stream;
	ClipJob grind_job;
	bool grinding = false;
	float grind_time = 0.0f;
	float flour_level = 0.0f;
	int32_t grinds = 0;

	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override { return 2.4f; }
	bool requires_line_of_sight() const override { return false; }
	void interact(const Vector3 &p_player_pos) override;

	bool get_grinding() const { return grinding; }
	float get_flour_level() const { return flour_level; }
	int get_grinds() const { return grinds; }

	static ClipSamples synth_rumble();
	static Ref<AudioStreamWAV> make_rumble();

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
	void step(float p_delta);
};

} // namespace godot
