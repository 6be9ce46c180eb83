#pragma once

#include "kit/node_ref.h"

#include <godot_cpp/classes/animatable_body3d.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

class SkyCycle;

// A rabbit that hops from spot to spot within a few metres of where the scene puts it, bolts when the
// player comes close while it rests, goes home to crouch in bad weather and on some nights, and turns
// white while snow lies. Every random choice seeds a fresh generator from its position and the moment.
class Rabbit : public Node3D {
	GDCLASS(Rabbit, Node3D)

public:
	Node3D *model = nullptr;
	AnimatableBody3D *collider = nullptr;
	NodeRef<Node3D> sky;
	Vector3 home;
	float hop_radius = 5.0f;
	float wait_timer = 0.0f;
	float hop_time = 0.0f;
	float hop_period = 0.38f;
	Vector3 target;
	bool moving = false;
	bool tucked = false;
	bool stays_in = true;
	float night_roll_timer = 0.0f;
	Ref<ShaderMaterial> body_material;
	Ref<ShaderMaterial> ear_material;
	float snow_coat = 0.0f;

	float get_snow_coat() const { return snow_coat; }

	// The seed of the first night roll for a home at (p_x, p_z).
	static uint32_t home_seed(float p_x, float p_z);

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build_body();
	void step(float p_delta);
	void go_home(Vector3 &r_pos, float p_delta);
	void stay_out(Vector3 &r_pos, float p_delta);
	void hop(Vector3 &r_pos, float p_delta);
	void print_at(const Vector3 &p_pos, float p_dx, float p_dz) const;
	void set_model_pose(const Vector3 &p_position, const Vector3 &p_scale);
};

} // namespace godot
