/*
 * Describes a sphere by its dimensions and subdivision counts, from which _create_mesh_array
 * builds the surface arrays when the base class asks for them.
 */
#pragma once

#include <godot_cpp/classes/primitive_mesh.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

class SphereMesh : public PrimitiveMesh {
	GDCLASS(SphereMesh, PrimitiveMesh)

	float _radius = 0.5f;
	// Kept apart from the radius, so changing one leaves the other to the caller; the defaults
	// make a true sphere, as 1.0 is twice 0.5.
	float _height = 1.0f;
	int32_t _radial_segments = 64;
	int32_t _rings = 32;
	bool _is_hemisphere = false;

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	void _standin_copy_from(const Resource &p_source, bool p_subresources) override;

public:
	Array _create_mesh_array() const override;

	void set_radius(double p_radius);
	double get_radius() const { return _radius; }
	void set_height(double p_height);
	double get_height() const { return _height; }
	void set_radial_segments(int32_t p_radial_segments);
	int32_t get_radial_segments() const { return _radial_segments; }
	void set_rings(int32_t p_rings);
	int32_t get_rings() const { return _rings; }
	void set_is_hemisphere(bool p_is_hemisphere);
	bool get_is_hemisphere() const { return _is_hemisphere; }
};

} // namespace godot
