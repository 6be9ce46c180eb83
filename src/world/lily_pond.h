#pragma once

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/shader.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/variant/transform3d.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include "kit/node_ref.h"

#include <cstdint>
#include <random>
#include <vector>

namespace godot {

class SkyCycle;
class TerrainBuilder;

// A corner of the home lake turned into a lily pond: pads with flowers, koi circling below that now and
// then leap, ripple rings, drifting leaves and a plop. The layout is tested at world points around where
// the node stands and drawn at those points, converted into the node's frame; one seeded generator feeds
// the build and the pond's life, so it looks and sounds the same on every run.
class LilyPond : public Node3D {
	GDCLASS(LilyPond, Node3D)

public:
	struct Koi {
		Node3D *node = nullptr;
		float anchor_x = 0.0f;
		float anchor_y = 0.0f;
		float anchor_z = 0.0f;
		float radius = 0.0f;
		float angle = 0.0f;
		float speed = 0.0f;
		float bob_phase = 0.0f;
		bool jumping = false;
		float jump_time = 0.0f;
		float jump_duration = 0.75f;
		Vector3 jump_start;
		Vector3 jump_end;
		// World yaw while swimming, held through a jump.
		float heading = 0.0f;
	};

	struct Ring {
		MeshInstance3D *node = nullptr;
		Ref<StandardMaterial3D> material;
		float time = 0.0f;
		float duration = 1.2f;
		bool active = false;
		// World point it spreads from.
		Vector3 centre;
	};

	struct Leaf {
		MeshInstance3D *node = nullptr;
		float base_x = 0.0f;
		float base_y = 0.0f;
		float base_z = 0.0f;
		float phase = 0.0f;
		float speed = 0.0f;
		float size = 0.0f;
	};

	static constexpr uint32_t POND_SEED = 20261214;
	static constexpr int RING_COUNT = 5;
	static constexpr int LEAF_COUNT = 14;
	static constexpr int KOI_COUNT = 4;
	static constexpr int PLOP_FRAMES = 7056;

	// Centres in world coordinates, y = water level + 0.03.
	std::vector<Vector3> pads;
	std::vector<Koi> koi;
	std::vector<Ring> ripple_rings;
	std::vector<Leaf> leaves;
	TerrainBuilder *terrain = nullptr;
	NodeRef<SkyCycle> sky;
	float water_level = -0.55f;
	float smoothed_rain = 0.0f;
	float elapsed = 0.0f;
	float ripple_timer = 1.5f;
	float plop_timer = 5.0f;
	float jump_timer = 10.0f;
	std::mt19937 rng{ POND_SEED };
	AudioStreamPlayer3D *plop_player = nullptr;
	Ref<AudioStreamWAV> plop_clip;
	// The node's global transform when it was built, and its inverse: world points of the layout become
	// child positions through the inverse, and every later frame uses the same pair.
	Transform3D layout_frame;
	Transform3D layout_to_local;

private:
	void _place(Node3D *p_node, const Transform3D &p_world) const;
	void _place_at(Node3D *p_node, const Vector3 &p_world) const;
	Vector3 _world_position(const Node3D *p_node) const;

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	// Basis::from_euler(Vector3(0, p_yaw, 0)), bit for bit, without the two turns by zero.
	static Basis yaw_basis(float p_yaw);
	int get_pad_count() const { return static_cast<int>(pads.size()); }
	int get_koi_count() const { return static_cast<int>(koi.size()); }
	int get_active_jumps() const;

	// Builders, run once at READY in this order.
	void build_pads(const Ref<Shader> &p_toon);
	void build_flowers(const Ref<Shader> &p_toon);
	void build_koi(const Ref<Shader> &p_toon);
	void build_ripple_rings();
	void build_leaves(const Ref<Shader> &p_toon);
	void build_plop_sound();

	// One frame of the pond's life.
	void advance(float p_delta);
	// Starts the first idle ring at a world point; nothing when all are spreading.
	void spawn_ripple(const Vector3 &p_world);
};

} // namespace godot
