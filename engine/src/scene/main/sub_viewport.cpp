/*
 * Stores a sub-viewport's size behind a check for negative values, and binds its properties and
 * its clear and update mode constants to ClassDB.
 */
#include <godot_cpp/classes/sub_viewport.hpp>

#include "core/bind_setget.hpp"

namespace godot {

void SubViewport::set_size(const Vector2i &p_size) {
	// A size with either side below zero is reported and dropped, leaving the old size in place:
	// (0, 5) is accepted, (-1, 5) is not.
	ERR_FAIL_COND_MSG(p_size.x < 0 || p_size.y < 0, "A viewport's size cannot be negative.");
	_size = p_size;
}

void SubViewport::_bind_methods() {
	STANDIN_BIND_PROPERTY(SubViewport, VECTOR2I, "size", set_size, get_size)
	STANDIN_BIND_PROPERTY(SubViewport, INT, "render_target_clear_mode", set_clear_mode, get_clear_mode)
	STANDIN_BIND_PROPERTY(SubViewport, INT, "render_target_update_mode", set_update_mode, get_update_mode)
	BIND_ENUM_CONSTANT(CLEAR_MODE_ALWAYS);
	BIND_ENUM_CONSTANT(CLEAR_MODE_NEVER);
	BIND_ENUM_CONSTANT(CLEAR_MODE_ONCE);
	BIND_ENUM_CONSTANT(UPDATE_DISABLED);
	BIND_ENUM_CONSTANT(UPDATE_ONCE);
	BIND_ENUM_CONSTANT(UPDATE_WHEN_VISIBLE);
	BIND_ENUM_CONSTANT(UPDATE_WHEN_PARENT_VISIBLE);
	BIND_ENUM_CONSTANT(UPDATE_ALWAYS);
}

} // namespace godot
