#pragma once

#include "interactables/interactable.h"
#include "kit/clips.h"
#include "kit/node_ref.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

class TerrainBuilder;

// A diamond kite on the grass. E sends it up about 8.5 m over its spot, drifting in slow loops on a
// string from the player's hand with a soft flutter; E again, or walking off, brings it down. Each launch
// counts for the day's kite task.
class Kite : public Interactable {
	GDCLASS(Kite, Interactable)

public:
	static constexpr int FLUTTER_FRAMES = 44100;
	static constexpr float LEASH = 18.0f;

	Node3D *kite_body = nullptr;
	MeshInstance3D *kite_string = nullptr;
	Node3D *kite_tail = nullptr;
	AudioStreamPlayer3D *flutter_voice = nullptr;
	Ref<AudioStreamWAV> flutter_stream;
	ClipJob flutter_job;
	NodeRef<TerrainBuilder> terrain;
	NodeRef<Node3D> player;
	Vector3 anchor;
	float anim_time = 0.0f;
	bool flying = false;

	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override { return 2.6f; }
	bool requires_line_of_sight() const override { return false; }
	void interact(const Vector3 &p_player_pos) override;

	bool get_flying() const { return flying; }
	Vector3 get_kite_pos() const;
	bool get_flutter_ready() const { return flutter_stream.is_valid(); }

	// Where the flying kite stands p_time seconds after READY, from its resting spot p_anchor.
	static Vector3 flight_point(const Vector3 &p_anchor, float p_time);
	// The string's transform from the hand p_hand to the kite p_kite: a 1 m box along its z, stretched.
	static Transform3D string_transform(const Vector3 &p_hand, const Vector3 &p_kite);
	static ClipSamples synth_flutter();
	static Ref<AudioStreamWAV> make_flutter_stream();

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
	void step(float p_delta);
};

} // namespace godot
