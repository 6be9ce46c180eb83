#pragma once

#include "interactables/interactable.h"
#include "kit/clips.h"
#include "kit/node_ref.h"

#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <cstdint>

namespace godot {

class AudioStreamPlayer3D;
class MeshInstance3D;
class TerrainBuilder;

// A small dog that plays fetch: E throws the red ball the way the player faces, the dog runs to it,
// carries it back to wherever the player stands and drops it with a bark.
class DogFetch : public Interactable {
	GDCLASS(DogFetch, Interactable)

public:
	enum State {
		IDLE = 0,
		BALL_FLYING = 1,
		RUNNING_TO_BALL = 2,
		CARRYING_BACK = 3,
		DROPPING = 4,
	};

	static constexpr uint32_t BARK_SEED = 9911u;
	static constexpr int BARK_FRAMES = 4851;

	Node3D *dog_node = nullptr;
	Node3D *tail_node = nullptr;
	MeshInstance3D *ball_node = nullptr;
	NodeRef<Node3D> player;
	NodeRef<TerrainBuilder> terrain;
	AudioStreamPlayer3D *bark_player = nullptr;
	Ref<AudioStreamWAV> bark_stream;
	ClipJob bark_job;
	int state = IDLE;
	// x and z from this node; y the terrain height under the dog.
	Vector3 dog_pos;
	// World coordinates while the ball flies or waits; after a drop x and z from this node, y a height.
	Vector3 ball_pos;
	Vector3 ball_vel;
	Vector3 dog_vel;
	float dog_yaw = 0.0f;
	float state_time = 0.0f;
	float wag = 0.0f;
	int fetch_count = 0;

	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override { return 3.0f; }
	bool requires_line_of_sight() const override { return false; }
	void interact(const Vector3 &p_player_pos) override;

	int get_state() const { return state; }
	int get_fetch_count() const { return fetch_count; }
	Vector3 get_dog_pos() const { return dog_pos; }
	Vector3 get_ball_pos() const { return ball_pos; }
	float get_wag() const { return wag; }

	static ClipSamples synth_bark();
	static Ref<AudioStreamWAV> make_bark();

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
	void throw_ball(const Vector3 &p_player_pos);
	void step(float p_delta);
	// The terrain height at (x, z), 0 without a terrain.
	float ground_at(float p_x, float p_z) const;
	void bark();
	void set_state(int p_state);
};

} // namespace godot
