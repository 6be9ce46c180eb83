/*
 * Keeps the measurements of a cylinder and turns them into surface arrays in _create_mesh_array.
 * The getters read the fields directly, while the setters are defined elsewhere. Separate radii
 * allow a taper, and a radius of 0 at one end gives a cone.
 */
#pragma once

#include <godot_cpp/classes/primitive_mesh.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

class CylinderMesh : public PrimitiveMesh {
	GDCLASS(CylinderMesh, PrimitiveMesh)

	float _top_radius = 0.5f;
	float _bottom_radius = 0.5f;
	float _height = 2.0f;
	// Steps around the axis: 64 of them are 5.625 degrees each.
	int32_t _radial_segments = 64;
	// Extra loops between the two ends: 4 rings cut a height of 2 into 5 bands of 0.4.
	int32_t _rings = 4;
	bool _cap_top = true;
	bool _cap_bottom = true;

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	void _standin_copy_from(const Resource &p_source, bool p_subresources) override;

public:
	Array _create_mesh_array() const override;

	void set_top_radius(double p_radius);
	double get_top_radius() const { return _top_radius; }
	void set_bottom_radius(double p_radius);
	double get_bottom_radius() const { return _bottom_radius; }
	void set_height(double p_height);
	double get_height() const { return _height; }
	void set_radial_segments(int32_t p_segments);
	int32_t get_radial_segments() const { return _radial_segments; }
	void set_rings(int32_t p_rings);
	int32_t get_rings() const { return _rings; }
	void set_cap_top(bool p_cap_top);
	bool is_cap_top() const { return _cap_top; }
	void set_cap_bottom(bool p_cap_bottom);
	bool is_cap_bottom() const { return _cap_bottom; }
};

} // namespace godot
