/*
 * Adds a 32-bit layer mask, a sorting offset and an overridable bounding box to a 3D node.
 */
#pragma once

#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/variant/aabb.hpp>

namespace godot {

class VisualInstance3D : public Node3D {
	GDCLASS(VisualInstance3D, Node3D)

	uint32_t _layers = 1;
	float _sorting_offset = 0.0f;

protected:
	static void _bind_methods();

public:
	// Replaces the whole mask: 5 sets bits 0 and 2 and clears the rest, including the default bit
	// 0 if it is missing from the new value.
	void set_layer_mask(uint32_t p_mask) { _layers = p_mask; }
	uint32_t get_layer_mask() const { return _layers; }
	void set_layer_mask_value(int32_t p_layer_number, bool p_value);
	bool get_layer_mask_value(int32_t p_layer_number) const;
	void set_sorting_offset(double p_offset) { _sorting_offset = p_offset; }
	double get_sorting_offset() const { return _sorting_offset; }
	// A subclass with geometry overrides this; otherwise its bounds are those of a default AABB.
	virtual AABB get_aabb() const { return AABB(); }
};

} // namespace godot
