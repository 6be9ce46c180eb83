#pragma once

#include "kit/clips.h"
#include "kit/node_ref.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <random>
#include <vector>

namespace godot {

class SkyCycle;

// A straw hive on a post with eight bees circling it on fair days, and a buzz that swells as the
// player comes near.
class Beehive : public Node3D {
	GDCLASS(Beehive, Node3D)

public:
	struct Bee {
		NodeRef<Node3D> node;
		NodeRef<MeshInstance3D> left_wing;
		NodeRef<MeshInstance3D> right_wing;
		float angle = 0.0f;
		float radius = 0.0f;
		float angular_speed = 0.0f;
		float height_offset = 0.0f;
	};

	static constexpr uint32_t RNG_SEED = 20270404u;
	static constexpr int BEE_COUNT = 8;
	static constexpr int BUZZ_FRAMES = 66150;
	// The buzz is heard within this distance of the hive.
	static constexpr float HEARING_DISTANCE = 15.0f;

	std::vector<Bee> bees;
	NodeRef<SkyCycle> sky;
	NodeRef<Node3D> player;
	AudioStreamPlayer3D *buzz_player = nullptr;
	Ref<AudioStreamWAV> buzz_stream;
	ClipJob buzz_job;
	Vector3 hive_center;
	float elapsed = 0.0f;
	std::mt19937 rng{ RNG_SEED };

	int get_bee_count() const { return static_cast<int>(bees.size()); }
	int get_visible_bee_count() const;
	bool get_buzz_ready() const { return buzz_stream.is_valid(); }
	bool get_buzz_playing() const { return buzz_player && buzz_player->is_playing(); }

	static ClipSamples synth_buzz();
	static Ref<AudioStreamWAV> make_buzz();

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build_body();
	void build_bees();
	void step(float p_delta);
};

} // namespace godot
