/*
 * Binds a window's size, title and mode to ClassDB as properties with their setters and getters.
 */
#include <godot_cpp/classes/window.hpp>

#include "core/bind_setget.hpp"

namespace godot {

void Window::_bind_methods() {
	STANDIN_BIND_PROPERTY(Window, VECTOR2I, "size", set_size, get_size)
	STANDIN_BIND_PROPERTY(Window, STRING, "title", set_title, get_title)
	STANDIN_BIND_PROPERTY(Window, INT, "mode", set_mode, get_mode)
}

} // namespace godot
