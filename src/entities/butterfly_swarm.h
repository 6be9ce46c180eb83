#pragma once

#include "kit/node_ref.h"

#include <godot_cpp/classes/array_mesh.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/vector2.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <vector>

namespace godot {

// Nine butterflies of three colours, each circling its own point of a meadow patch with flapping fore
// and hind wings. Rain and snow slow them and press them down; at dusk they climb away and at full night
// the swarm is gone.
class ButterflySwarm : public Node3D {
	GDCLASS(ButterflySwarm, Node3D)

public:
	struct Butterfly {
		NodeRef<Node3D> node;
		NodeRef<Node3D> left_wing;
		NodeRef<Node3D> right_wing;
		NodeRef<Node3D> left_hind_wing;
		NodeRef<Node3D> right_hind_wing;
		Vector3 home;
		float radius = 0.0f;
		float angular_speed = 0.0f;
		float angle = 0.0f;
		float flap_speed = 0.0f;
		float bob_amplitude = 0.0f;
		float bob_speed = 0.0f;
	};

	// The shapes of a wing and of the spot on it.
	struct WingOutline {
		float cx, ax, az, dz;
	};
	static constexpr int OUTLINE_POINTS = 18;

	int butterfly_count = 9;
	float spread = 5.5f;
	std::vector<Butterfly> butterflies;
	NodeRef<Node> sky;
	float elapsed = 0.0f;
	bool first_frame = true;
	std::vector<Vector3> last_positions;

	// The layout seed of a swarm at p_position, before the per-swarm and per-butterfly offsets.
	static int64_t base_seed(const Vector3 &p_position);
	// The 18 points of p_outline in the pivot's x-z plane, mirrored to -x when asked.
	static std::vector<Vector2> wing_points(const WingOutline &p_outline, bool p_mirrored);
	// A slab 2.4 mm thick over p_points with its own toon material; empty for 2 points or fewer.
	static Ref<ArrayMesh> make_wing_mesh(const std::vector<Vector2> &p_points, const Color &p_color);

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build_butterfly(const Vector3 &p_home, int p_kind, uint32_t p_seed);
	void step(float p_delta);
};

} // namespace godot
