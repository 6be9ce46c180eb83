#pragma once

#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/variant/rid.hpp>

namespace standin {
struct PhysicsBodyData;
class PhysicsSpace;
} // namespace standin

namespace godot {

class CollisionObject3D : public Node3D {
	GDCLASS(CollisionObject3D, Node3D)

	uint32_t _collision_layer = 1;
	uint32_t _collision_mask = 1;
	real_t _collision_priority = 1.0;
	RID _rid;

	STANDIN_INTERNAL()
	standin::PhysicsBodyData *_standin_body = nullptr;

protected:
	static void _bind_methods();
	void _notification(int p_what);

	STANDIN_INTERNAL()
	// The kind of body the physics space builds for this node.
	virtual int _standin_body_kind() const { return 0; }

public:
	CollisionObject3D();
	~CollisionObject3D() override;

	void set_collision_layer(uint32_t p_layer) { _collision_layer = p_layer; }
	uint32_t get_collision_layer() const { return _collision_layer; }
	void set_collision_mask(uint32_t p_mask) { _collision_mask = p_mask; }
	uint32_t get_collision_mask() const { return _collision_mask; }
	void set_collision_layer_value(int32_t p_layer_number, bool p_value);
	bool get_collision_layer_value(int32_t p_layer_number) const;
	void set_collision_mask_value(int32_t p_layer_number, bool p_value);
	bool get_collision_mask_value(int32_t p_layer_number) const;
	void set_collision_priority(double p_priority) { _collision_priority = p_priority; }
	double get_collision_priority() const { return _collision_priority; }
	RID get_rid() const { return _rid; }

	STANDIN_INTERNAL()
	// The physics space's record of this body while it is inside a world.
	standin::PhysicsBodyData *_standin_get_body() const { return _standin_body; }
	// A CollisionShape3D child was added, removed or changed.
	void _standin_shapes_changed();
	// The space was destroyed before the node left it.
	void _standin_space_gone() { _standin_body = nullptr; }
};

} // namespace godot
