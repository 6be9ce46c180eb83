#pragma once

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/dictionary.hpp>

namespace standin {
class PhysicsSpace;
} // namespace standin

namespace godot {

class PhysicsRayQueryParameters3D;

class PhysicsDirectSpaceState3D : public Object {
	GDCLASS(PhysicsDirectSpaceState3D, Object)

	standin::PhysicsSpace *_space = nullptr;

protected:
	static void _bind_methods();

public:
	// {position, normal, collider, collider_id, rid, shape, face_index} of the nearest hit, empty on a miss.
	Dictionary intersect_ray(const Ref<PhysicsRayQueryParameters3D> &p_parameters);

	STANDIN_INTERNAL()
	void _standin_set_space(standin::PhysicsSpace *p_space) { _space = p_space; }
};

} // namespace godot
