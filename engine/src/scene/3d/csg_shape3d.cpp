/*
 * Holds the settings of CSG nodes and registers them as properties, each class binding only what
 * it adds: the operation and collision settings, then face flipping, then the box's size and
 * material. No geometry is built or combined here.
 */
#include <godot_cpp/classes/csg_box3d.hpp>
#include <godot_cpp/classes/csg_primitive3d.hpp>
#include <godot_cpp/classes/csg_shape3d.hpp>
#include <godot_cpp/classes/material.hpp>

#include "core/bind_setget.hpp"
#include "core/output.hpp"

namespace godot {

void CSGShape3D::set_operation(Operation p_operation) {
	// Valid operations are 0, 1 and 2; anything else reports an error and keeps the old one.
	ERR_FAIL_INDEX(int(p_operation), 3);
	_operation = p_operation;
}

void CSGShape3D::set_use_collision(bool p_enable) {
	if (p_enable) {
		STANDIN_NOT_IMPLEMENTED("CSGShape3D collision");
	}
	_use_collision = p_enable;
}

void CSGShape3D::_bind_methods() {
	STANDIN_BIND_PROPERTY(CSGShape3D, INT, "operation", set_operation, get_operation)
	STANDIN_BIND_PROPERTY(CSGShape3D, BOOL, "use_collision", set_use_collision, is_using_collision)
	STANDIN_BIND_PROPERTY(CSGShape3D, INT, "collision_layer", set_collision_layer, get_collision_layer)
	STANDIN_BIND_PROPERTY(CSGShape3D, INT, "collision_mask", set_collision_mask, get_collision_mask)
}

void CSGPrimitive3D::_bind_methods() {
	STANDIN_BIND_PROPERTY(CSGPrimitive3D, BOOL, "flip_faces", set_flip_faces, get_flip_faces)
}

void CSGBox3D::_bind_methods(){
	STANDIN_BIND_PROPERTY(CSGBox3D, VECTOR3, "size", set_size, get_size)
			STANDIN_BIND_PROPERTY(CSGBox3D, OBJECT, "material", set_material, get_material)
}

CSGBox3D::CSGBox3D() = default;

// Defined where material.hpp is included, since releasing the material reference needs the
// complete type.
CSGBox3D::~CSGBox3D() = default;

void CSGBox3D::set_material(const Ref<Material> &p_material) {
	_material = p_material;
}

Ref<Material> CSGBox3D::get_material() const {
	return _material;
}

} // namespace godot
