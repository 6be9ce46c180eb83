/*
 * Keeps the contact settings of a surface as two numbers and two switches, which inline accessors
 * store and return unchecked.
 */
#pragma once

#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

class PhysicsMaterial : public Resource {
	GDCLASS(PhysicsMaterial, Resource)

	real_t _friction = 1.0;
	real_t _bounce = 0.0;
	bool _rough = false;
	bool _absorbent = false;

protected:
	static void _bind_methods();

public:
	// Narrows to real_t, which is a float in single-precision builds, where 0.1 reads back as
	// about 0.100000001.
	void set_friction(double p_friction) { _friction = p_friction; }
	double get_friction() const { return _friction; }
	void set_bounce(double p_bounce) { _bounce = p_bounce; }
	double get_bounce() const { return _bounce; }
	void set_rough(bool p_rough) { _rough = p_rough; }
	bool is_rough() const { return _rough; }
	void set_absorbent(bool p_absorbent) { _absorbent = p_absorbent; }
	bool is_absorbent() const { return _absorbent; }
};

} // namespace godot
