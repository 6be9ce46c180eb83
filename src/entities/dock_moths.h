#pragma once

#include "kit/node_ref.h"

#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <vector>

namespace godot {

// Six pale moths fluttering round the dock lantern on dry nights while the player is not far off.
class DockMoths : public Node3D {
	GDCLASS(DockMoths, Node3D)

public:
	struct Moth {
		NodeRef<Node3D> node;
		NodeRef<Node3D> left_wing;
		NodeRef<Node3D> right_wing;
		float angle = 0.0f;
		float radius = 0.0f;
		float angular_speed = 0.0f;
		float bob_speed = 0.0f;
		float phase = 0.0f;
		float flap_phase = 0.0f;
	};

	// Where the lantern stands when the dock does not say.
	static constexpr float DEFAULT_LANTERN[3] = { -6.68f, 1.46f, -6.95f };
	static constexpr float SEEN_DISTANCE = 45.0f;

	int moth_count = 6;
	Vector3 lantern_position{ DEFAULT_LANTERN[0], DEFAULT_LANTERN[1], DEFAULT_LANTERN[2] };
	float elapsed = 0.0f;
	std::vector<Moth> moths;
	NodeRef<Node> sky;
	NodeRef<Node3D> player;

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build_moth(int p_index);
	void step(float p_delta);
};

} // namespace godot
