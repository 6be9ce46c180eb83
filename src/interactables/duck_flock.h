#pragma once

#include "interactables/interactable.h"
#include "kit/node_ref.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/shader.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <cstdint>
#include <vector>

namespace godot {

// Four ducks and two ducklings on the lake: the ducks circle a fixed point on the water, bob and rock,
// quack now and then and line up along the far shore at night; the ducklings paddle behind the first
// duck. The player scatters bread from the shore, the flock swims to the crumbs and rings them, and the
// feeding is reported as `animal_fed`. Each duck is built from its own seeded generator; the crumbs, the
// quacks and the peeps draw from generators shared by every flock of the program.
class DuckFlock : public Interactable {
	GDCLASS(DuckFlock, Interactable)

public:
	struct DuckState {
		Node3D *node = nullptr;
		MeshInstance3D *ring = nullptr;
		float angle = 0.0f;
		float radius = 8.0f;
		// The sign gives the direction round the circle.
		float angular_speed = 0.04f;
		float bob_rate = 1.1f;
		float phase = 0.0f;
		float heading_offset = 0.0f;
		// Index of the duck this one paddles behind, -1 for none.
		int32_t leader = -1;
		// -0.62 left or +0.62 right of the leader.
		float side = 0.0f;
	};

	struct CrumbEntry {
		MeshInstance3D *node = nullptr;
		float life = 0.0f;
	};

	struct Palette {
		Color body;
		Color head;
		Color beak;
	};

	static constexpr float FEED_SECONDS = 7.0f;
	static constexpr float FEED_COOLDOWN = 12.0f;
	static constexpr int CRUMB_COUNT = 7;
	static constexpr int PEEP_FRAMES = 6174;
	static constexpr int QUACK_FRAMES = 12127;

	int32_t adult_count = 4;
	// The point the flock circles, independent of where the node stands.
	float center_x = -6.0f;
	float center_z = 26.0f;
	float water_y = -0.55f;
	std::vector<DuckState> ducks;
	float time = 0.0f;
	NodeRef<Node> sky;
	NodeRef<Node3D> player;
	AudioStreamPlayer3D *voice_player = nullptr;
	AudioStreamPlayer3D *peep_player = nullptr;
	Ref<AudioStreamWAV> voice_stream;
	Ref<AudioStreamWAV> peep_stream;
	float quack_timer = 6.0f;
	// 0 free swimming, 1 gathered for the night.
	float huddle = 0.0f;
	float feed_cooldown = 0.0f;
	float feed_timer = 0.0f;
	float feed_elapsed = 0.0f;
	Vector3 feed_point;
	Ref<SphereMesh> crumb_mesh;
	Ref<StandardMaterial3D> crumb_material;
	std::vector<CrumbEntry> crumbs;

private:
	void _swim_alone(DuckState &r_duck, int p_index, int p_count, float p_speed_factor, float p_weight, float p_delta);
	void _follow(DuckState &r_duck, const DuckState &p_leader, float p_delta);

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	static const Palette DUCKLING_PALETTE;
	static const Palette DRAKE_PALETTE;
	static const Palette HEN_PALETTE;

	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override;
	bool requires_line_of_sight() const override;
	void interact(const Vector3 &p_player_pos) override;

	// Built once at READY.
	void build_flock();
	void build_duck(int p_index, uint32_t p_seed, bool p_is_duckling, int p_leader, float p_side);
	// Adds the parts of one duck under p_root, facing -z; returns its water ring.
	static MeshInstance3D *build_duck_model(Node3D *p_root, const Palette &p_palette, const Ref<Shader> &p_toon);
	static Ref<AudioStreamWAV> make_peep_stream();
	static Ref<AudioStreamWAV> make_quack_stream();

	// One frame of the flock's life.
	void advance(float p_delta);
	void spawn_crumbs();
	void update_crumbs(float p_delta);
	void play_peep();
};

} // namespace godot
