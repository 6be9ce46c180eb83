#pragma once

#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/shader.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

// The soccer pitch on the terrain's flat rectangle: line markings, corner flags, two goals with nets and
// collision, and the ball. Built once at READY. The ball tests goals against the same numbers in world
// coordinates, so the field stands at the world origin.
class SoccerField : public Node3D {
	GDCLASS(SoccerField, Node3D)

public:
	// y is the height the markings are laid on.
	Vector3 center = Vector3(60.0f, 0.1f, -40.0f);
	float half_x = 24.0f;
	float half_z = 15.0f;

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	// Built once at READY, in this order.
	void build_markings(const Ref<Shader> &p_toon);
	void build_corner_flags(const Ref<Shader> &p_toon);
	// The goal whose line's middle is at p_position; its depth runs towards -p_direction along x.
	void build_goal(const Ref<Shader> &p_toon, const Vector3 &p_position, float p_direction);
	void spawn_ball();
};

} // namespace godot
