#pragma once

#include "kit/node_ref.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <random>
#include <vector>

namespace godot {

class TerrainBuilder;

// Two squirrels near the cabin that hop between three spots around their hiding place and, when the
// player comes near, chatter, run home and vanish into it for a while.
class SquirrelField : public Node3D {
	GDCLASS(SquirrelField, Node3D)

public:
	enum State {
		STATE_IDLE = 0,
		STATE_HOP = 1,
		STATE_FLEE = 2,
		STATE_HIDDEN = 3,
	};

	static constexpr uint32_t RNG_SEED = 20260601u;
	static constexpr int CHATTER_FRAMES = 7497;

	struct Squirrel {
		NodeRef<Node3D> root;
		NodeRef<Node3D> tail;
		NodeRef<Node3D> head;
		Vector3 home;
		Vector3 spots[3];
		int spot_index = 0;
		int state = STATE_IDLE;
		float move_time = 0.0f;
		float wait_timer = 0.0f;
		float move_duration = 0.55f;
		Vector3 move_from;
		Vector3 move_to;
		float phase = 0.0f;
		float hide_timer = 0.0f;
	};

	std::vector<Squirrel> squirrels;
	NodeRef<TerrainBuilder> terrain;
	NodeRef<Node3D> player;
	AudioStreamPlayer3D *voice_player = nullptr;
	Ref<AudioStreamWAV> voice_stream;
	float elapsed = 0.0f;
	std::mt19937 rng{ RNG_SEED };

	int get_squirrel_count() const { return static_cast<int>(squirrels.size()); }
	int get_hidden_count() const;

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	Ref<AudioStreamWAV> synth_voice();
	void make_squirrel(int p_index, const Vector3 &p_position, int p_id);
	void step(float p_delta);
	// One hop or flee frame; true once the move has ended.
	bool move(Squirrel &r_squirrel, Node3D *p_root, float p_delta, float p_lift, bool p_squash);
	void start_hop(Squirrel &r_squirrel, Node3D *p_root);
	void start_flee(Squirrel &r_squirrel, Node3D *p_root);
};

} // namespace godot
