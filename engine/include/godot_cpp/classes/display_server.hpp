/*
 * Offers window, screen and mouse settings through one shared object, reached by get_singleton().
 * The window calls take an id that defaults to the main window, so a caller with a single window
 * can leave it out.
 */
#pragma once

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/vector2.hpp>
#include <godot_cpp/variant/vector2i.hpp>

namespace godot {

// A desktop display with one window on one screen: mode changes are kept and read back.
class DisplayServer : public Object {
	GDCLASS(DisplayServer, Object)

public:
	static constexpr int MAIN_WINDOW_ID = 0;
	// Negative, so it cannot collide with the main window's id of 0.
	static constexpr int INVALID_WINDOW_ID = -1;
	// Has the same value as INVALID_WINDOW_ID, but it selects a screen and is the default of
	// screen_get_size(), so -1 is a valid argument there.
	static constexpr int SCREEN_OF_MAIN_WINDOW = -1;

	enum WindowMode {
		WINDOW_MODE_WINDOWED = 0,
		WINDOW_MODE_MINIMIZED = 1,
		WINDOW_MODE_MAXIMIZED = 2,
		WINDOW_MODE_FULLSCREEN = 3,
		WINDOW_MODE_EXCLUSIVE_FULLSCREEN = 4,
	};
	enum MouseMode {
		MOUSE_MODE_VISIBLE = 0,
		MOUSE_MODE_HIDDEN = 1,
		MOUSE_MODE_CAPTURED = 2,
		MOUSE_MODE_CONFINED = 3,
		MOUSE_MODE_CONFINED_HIDDEN = 4,
	};
	enum VSyncMode {
		VSYNC_DISABLED = 0,
		VSYNC_ENABLED = 1,
		VSYNC_ADAPTIVE = 2,
		VSYNC_MAILBOX = 3,
	};

protected:
	static void _bind_methods();

public:
	static DisplayServer *get_singleton();

	String get_name() const;
	void window_set_mode(WindowMode p_mode, int32_t p_window_id = MAIN_WINDOW_ID);
	WindowMode window_get_mode(int32_t p_window_id = MAIN_WINDOW_ID) const;
	Vector2i window_get_size(int32_t p_window_id = MAIN_WINDOW_ID) const;
	void window_set_size(const Vector2i &p_size, int32_t p_window_id = MAIN_WINDOW_ID);
	void window_set_vsync_mode(VSyncMode p_mode, int32_t p_window_id = MAIN_WINDOW_ID);
	VSyncMode window_get_vsync_mode(int32_t p_window_id = MAIN_WINDOW_ID) const;
	// A loop over the screens runs once, with index 0.
	int32_t get_screen_count() const { return 1; }
	Vector2i screen_get_size(int32_t p_screen = SCREEN_OF_MAIN_WINDOW) const;
	void mouse_set_mode(MouseMode p_mode);
	MouseMode mouse_get_mode() const;
	void warp_mouse(const Vector2i &p_position);
	Vector2i mouse_get_position() const;
};

} // namespace godot

// These casts name enums nested in the class, so they must follow its complete definition.
VARIANT_ENUM_CAST(godot::DisplayServer::WindowMode);
VARIANT_ENUM_CAST(godot::DisplayServer::MouseMode);
VARIANT_ENUM_CAST(godot::DisplayServer::VSyncMode);
