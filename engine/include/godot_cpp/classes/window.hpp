/*
 * Turns a viewport into a window with a size, a title and a mode of its own. The size reaches the
 * base class through the _standin_size override, so viewport code that asks for it sees the latest
 * set_size.
 */
#pragma once

#include <godot_cpp/classes/viewport.hpp>

namespace godot {

class Window : public Viewport {
	GDCLASS(Window, Viewport)

public:
	enum Mode {
		MODE_WINDOWED,
		MODE_MINIMIZED,
		MODE_MAXIMIZED,
		MODE_FULLSCREEN,
		MODE_EXCLUSIVE_FULLSCREEN,
	};

private:
	// Equal to the size a plain Viewport reports, so a window that was never resized agrees with
	// its base class.
	Vector2i _size = Vector2i(1152, 648);
	String _title;
	Mode _mode = MODE_WINDOWED;

protected:
	static void _bind_methods();

public:
	static constexpr int NOTIFICATION_VISIBILITY_CHANGED = 30;
	static constexpr int NOTIFICATION_THEME_CHANGED = 32;

	STANDIN_INTERNAL()
	Vector2i _standin_size() const override { return _size; }

public:
	void set_size(const Vector2i &p_size) { _size = p_size; }
	Vector2i get_size() const { return _size; }
	void set_title(const String &p_title) { _title = p_title; }
	String get_title() const { return _title; }
	// Only records the mode: _size stays as it was, even for the fullscreen modes.
	void set_mode(Mode p_mode) { _mode = p_mode; }
	Mode get_mode() const { return _mode; }
};

} // namespace godot

VARIANT_ENUM_CAST(godot::Window::Mode);
