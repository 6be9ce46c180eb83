#pragma once

#include <godot_cpp/classes/array_mesh.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/ref.hpp>

#include "kit/node_ref.h"

#include <cstdint>

namespace godot {

class MultiMeshInstance3D;
class TerrainBuilder;

// Kelp ribbons, bubbling vents and shells on the bed of the home lake, for the swimming player. Laid out
// once from a fixed seed in world coordinates, so the node stands at the world origin; afterwards it only
// hides itself while the player is far from the lake.
class KelpField : public Node3D {
	GDCLASS(KelpField, Node3D)

public:
	static constexpr int MAX_BLADES = 240;
	static constexpr int MAX_CLUSTER_ATTEMPTS = 9000;
	static constexpr int MAX_SHELLS = 14;
	static constexpr int MAX_SHELL_ATTEMPTS = 800;
	static constexpr int VENT_COUNT = 3;
	static constexpr uint32_t LAYOUT_SEED = 707070;
	static constexpr float VISIBLE_RADIUS = 75.0f;

	float centre_x = -6.0f;
	float centre_z = 26.0f;
	float centre_y = -0.55f;
	MultiMeshInstance3D *kelp_node = nullptr;
	TerrainBuilder *terrain = nullptr;
	NodeRef<Node3D> player;

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	// The shared ribbon: 8 rows from the foot (v = 0) to the tip (v = 1), 16 vertices, 14 triangles.
	static Ref<ArrayMesh> make_blade_mesh();
	void build_field();
	void update_visibility();
};

} // namespace godot
