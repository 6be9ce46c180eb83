#pragma once

#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <cstdint>
#include <vector>

class btCollisionShape;

namespace godot {

class Shape3D : public Resource {
	GDCLASS(Shape3D, Resource)

	real_t _custom_solver_bias = 0.0;
	real_t _margin = real_t(0.04);
	btCollisionShape *_bt_shape = nullptr;
	bool _bt_built = false;
	std::vector<uint64_t> _owners;

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	// Builds the physics library's shape for the current parameters (null when there is nothing to collide with).
	virtual btCollisionShape *_standin_build() const { return nullptr; }
	// Frees a shape made by _standin_build, with whatever the build attached to it.
	virtual void _standin_free(btCollisionShape *p_shape) const;
	// Call after a parameter changes: the bodies using the shape are rebuilt with the new one.
	void _standin_shape_changed();
	// Derived destructors call this while their own _standin_free is still reachable.
	void _standin_release();

public:
	~Shape3D() override;

	void set_custom_solver_bias(double p_bias) { _custom_solver_bias = p_bias; }
	double get_custom_solver_bias() const { return _custom_solver_bias; }
	void set_margin(double p_margin) { _margin = p_margin; }
	double get_margin() const { return _margin; }

	STANDIN_INTERNAL()
	btCollisionShape *_standin_get_bt_shape();
	// Segment test in the shape's own space. r_face is the triangle for concave shapes, else -1.
	virtual bool _standin_intersect_segment(const Vector3 &p_from, const Vector3 &p_to, bool p_hit_from_inside, Vector3 &r_point, Vector3 &r_normal, int32_t &r_face) const;
	// Only trimeshes are one-sided; this is the front normal of a face, zero when the face has two sides.
	virtual Vector3 _standin_front_normal(int32_t) const { return Vector3(); }
	virtual bool _standin_is_concave() const { return false; }
	void _standin_add_owner(uint64_t p_collision_shape_id);
	void _standin_remove_owner(uint64_t p_collision_shape_id);
};

} // namespace godot
