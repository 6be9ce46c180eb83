/*
 * Ties a world resource to one physics space, which callers see as a RID or through its direct
 * space state, and the engine side as a raw pointer.
 */
#pragma once

#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/rid.hpp>

namespace standin {
class PhysicsSpace;
} // namespace standin

namespace godot {

class PhysicsDirectSpaceState3D;

class World3D : public Resource {
	GDCLASS(World3D, Resource)

	standin::PhysicsSpace *_space = nullptr;
	PhysicsDirectSpaceState3D *_space_state = nullptr;
	RID _space_rid;

protected:
	static void _bind_methods();

public:
	World3D();
	~World3D() override;

	RID get_space() const { return _space_rid; }
	// Returns a raw pointer, so holding it does not keep this world alive.
	PhysicsDirectSpaceState3D *get_direct_space_state();

	STANDIN_INTERNAL()
	standin::PhysicsSpace *_standin_space() const { return _space; }
};

} // namespace godot
