#pragma once

#include <godot_cpp/classes/static_body3d.hpp>

namespace godot {

// Moved by code or animation; its shapes follow the node's global transform.
class AnimatableBody3D : public StaticBody3D {
	GDCLASS(AnimatableBody3D, StaticBody3D)

	bool _sync_to_physics = true;

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	int _standin_body_kind() const override { return 1; }

public:
	void set_sync_to_physics(bool p_enable) { _sync_to_physics = p_enable; }
	bool is_sync_to_physics_enabled() const { return _sync_to_physics; }
};

} // namespace godot
