/*
 * Holds the two radii and two subdivision counts that describe a torus, from which
 * _create_mesh_array, a const override of the PrimitiveMesh hook, produces the geometry.
 */
#pragma once

#include <godot_cpp/classes/primitive_mesh.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

class TorusMesh : public PrimitiveMesh {
	GDCLASS(TorusMesh, PrimitiveMesh)

	float _inner_radius = 0.5f;
	// Both radii are floats behind double accessors, so 0.1 reads back as about 0.100000001;
	// compare them with a tolerance.
	float _outer_radius = 1.0f;
	int32_t _rings = 64;
	int32_t _ring_segments = 32;

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	void _standin_copy_from(const Resource &p_source, bool p_subresources) override;

public:
	Array _create_mesh_array() const override;

	void set_inner_radius(double p_radius);
	double get_inner_radius() const { return _inner_radius; }
	void set_outer_radius(double p_radius);
	double get_outer_radius() const { return _outer_radius; }
	void set_rings(int32_t p_rings);
	int32_t get_rings() const { return _rings; }
	void set_ring_segments(int32_t p_segments);
	int32_t get_ring_segments() const { return _ring_segments; }
};

} // namespace godot
