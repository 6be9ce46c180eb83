#pragma once

#include <godot_cpp/classes/geometry_instance3d.hpp>

namespace godot {

// Constructive solid geometry, kept as data: the stand-in combines no shapes and builds no collision,
// so a shape's settings and material are what the game can observe.
class CSGShape3D : public GeometryInstance3D {
	GDCLASS(CSGShape3D, GeometryInstance3D)

public:
	enum Operation {
		OPERATION_UNION,
		OPERATION_INTERSECTION,
		OPERATION_SUBTRACTION,
	};

private:
	Operation _operation = OPERATION_UNION;
	bool _use_collision = false;
	uint32_t _collision_layer = 1;
	uint32_t _collision_mask = 1;

protected:
	static void _bind_methods();

public:
	void set_operation(Operation p_operation);
	Operation get_operation() const { return _operation; }
	// Collision would need the combined mesh; asking for it is marked as not implemented.
	void set_use_collision(bool p_enable);
	bool is_using_collision() const { return _use_collision; }
	void set_collision_layer(uint32_t p_layer) { _collision_layer = p_layer; }
	uint32_t get_collision_layer() const { return _collision_layer; }
	void set_collision_mask(uint32_t p_mask) { _collision_mask = p_mask; }
	uint32_t get_collision_mask() const { return _collision_mask; }
};

} // namespace godot

VARIANT_ENUM_CAST(godot::CSGShape3D::Operation);
