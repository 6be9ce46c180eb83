/*
 * Answers window, screen and mouse queries from a remembered state; nothing here opens a real
 * window. The setters write into one shared DisplayState and the getters read it back, except that
 * the window's size also depends on its mode and on the project settings. The mouse position is
 * not part of that state: it is read from and written to the input system. Only the main window
 * exists, and other window ids are refused with an error.
 */
#include <godot_cpp/classes/display_server.hpp>
#include <godot_cpp/classes/input.hpp>
#include <godot_cpp/classes/project_settings.hpp>

#include "core/input/input_internal.hpp"

namespace godot {

namespace {

const Vector2i SCREEN_SIZE(1920, 1080);

struct DisplayState {
	DisplayServer::WindowMode mode = DisplayServer::WINDOW_MODE_WINDOWED;
	DisplayServer::MouseMode mouse_mode = DisplayServer::MOUSE_MODE_VISIBLE;
	DisplayServer::VSyncMode vsync = DisplayServer::VSYNC_ENABLED;
	Vector2i windowed_size;
	// Kept apart from the size itself, so that any size passed to window_set_size() counts as
	// chosen, even 0 × 0.
	bool size_set = false;
};

// Created on first use, which makes it independent of the order in which other static objects are
// initialised.
DisplayState &state() {
	static DisplayState s;
	return s;
}

// The window opens at the project's size unless something has resized it.
Vector2i windowed_size() {
	DisplayState &s = state();
	if (s.size_set) {
		return s.windowed_size;
	}
	ProjectSettings *settings = ProjectSettings::get_singleton();
	int64_t w = settings->get_setting("display/window/size/window_width_override", 0);
	int64_t h = settings->get_setting("display/window/size/window_height_override", 0);
	// The override counts only when both sides are positive. A width of 800 with a height of 0
	// falls back to the viewport size, 1152 × 648 unless the project sets another.
	if (w <= 0 || h <= 0) {
		w = settings->get_setting("display/window/size/viewport_width", 1152);
		h = settings->get_setting("display/window/size/viewport_height", 648);
	}
	return Vector2i(int32_t(w), int32_t(h));
}

} // namespace

DisplayServer *DisplayServer::get_singleton() {
	static DisplayServer *singleton = memnew(DisplayServer);
	return singleton;
}

String DisplayServer::get_name() const {
	return "X11";
}

void DisplayServer::window_set_mode(WindowMode p_mode, int32_t p_window_id) {
	ERR_FAIL_COND(p_window_id != MAIN_WINDOW_ID);
	// The range test relies on the modes being numbered consecutively from windowed to exclusive
	// fullscreen.
	ERR_FAIL_COND(p_mode < WINDOW_MODE_WINDOWED || p_mode > WINDOW_MODE_EXCLUSIVE_FULLSCREEN);
	state().mode = p_mode;
}

DisplayServer::WindowMode DisplayServer::window_get_mode(int32_t p_window_id) const {
	ERR_FAIL_COND_V(p_window_id != MAIN_WINDOW_ID, WINDOW_MODE_WINDOWED);
	return state().mode;
}

Vector2i DisplayServer::window_get_size(int32_t p_window_id) const {
	ERR_FAIL_COND_V(p_window_id != MAIN_WINDOW_ID, Vector2i());
	// The modes that fill the screen report its size. Windowed and minimized both report the
	// windowed size, so minimizing does not change the answer.
	switch (state().mode) {
		case WINDOW_MODE_MAXIMIZED:
		case WINDOW_MODE_FULLSCREEN:
		case WINDOW_MODE_EXCLUSIVE_FULLSCREEN:
			return SCREEN_SIZE;
		default:
			return windowed_size();
	}
}

void DisplayServer::window_set_size(const Vector2i &p_size, int32_t p_window_id) {
	ERR_FAIL_COND(p_window_id != MAIN_WINDOW_ID);
	// Stored in every mode: a size set during fullscreen shows up in window_get_size() once the
	// window is windowed again.
	state().windowed_size = p_size;
	state().size_set = true;
}

void DisplayServer::window_set_vsync_mode(VSyncMode p_mode, int32_t p_window_id) {
	ERR_FAIL_COND(p_window_id != MAIN_WINDOW_ID);
	state().vsync = p_mode;
}

DisplayServer::VSyncMode DisplayServer::window_get_vsync_mode(int32_t p_window_id) const {
	ERR_FAIL_COND_V(p_window_id != MAIN_WINDOW_ID, VSYNC_ENABLED);
	return state().vsync;
}

// The screen index is ignored, so every index gives the same size.
Vector2i DisplayServer::screen_get_size(int32_t) const {
	return SCREEN_SIZE;
}

void DisplayServer::mouse_set_mode(MouseMode p_mode) {
	ERR_FAIL_COND(p_mode < MOUSE_MODE_VISIBLE || p_mode > MOUSE_MODE_CONFINED_HIDDEN);
	state().mouse_mode = p_mode;
}

DisplayServer::MouseMode DisplayServer::mouse_get_mode() const {
	return state().mouse_mode;
}

void DisplayServer::warp_mouse(const Vector2i &p_position) {
	Input::get_singleton()->warp_mouse(Vector2(real_t(p_position.x), real_t(p_position.y)));
}

Vector2i DisplayServer::mouse_get_position() const {
	Vector2 p = standin::input_mouse_position();
	// The casts cut off the fraction towards zero: 10.9 becomes 10 and -0.5 becomes 0.
	return Vector2i(int32_t(p.x), int32_t(p.y));
}

void DisplayServer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_name"), &DisplayServer::get_name);
	ClassDB::bind_method(D_METHOD("window_set_mode", "mode", "window_id"), &DisplayServer::window_set_mode, DEFVAL(MAIN_WINDOW_ID));
	ClassDB::bind_method(D_METHOD("window_get_mode", "window_id"), &DisplayServer::window_get_mode, DEFVAL(MAIN_WINDOW_ID));
	ClassDB::bind_method(D_METHOD("window_get_size", "window_id"), &DisplayServer::window_get_size, DEFVAL(MAIN_WINDOW_ID));
	ClassDB::bind_method(D_METHOD("window_set_size", "size", "window_id"), &DisplayServer::window_set_size, DEFVAL(MAIN_WINDOW_ID));
	ClassDB::bind_method(D_METHOD("screen_get_size", "screen"), &DisplayServer::screen_get_size, DEFVAL(SCREEN_OF_MAIN_WINDOW));
	ClassDB::bind_method(D_METHOD("mouse_set_mode", "mouse_mode"), &DisplayServer::mouse_set_mode);
	ClassDB::bind_method(D_METHOD("mouse_get_mode"), &DisplayServer::mouse_get_mode);
	BIND_ENUM_CONSTANT(WINDOW_MODE_WINDOWED);
	BIND_ENUM_CONSTANT(WINDOW_MODE_MINIMIZED);
	BIND_ENUM_CONSTANT(WINDOW_MODE_MAXIMIZED);
	BIND_ENUM_CONSTANT(WINDOW_MODE_FULLSCREEN);
	BIND_ENUM_CONSTANT(WINDOW_MODE_EXCLUSIVE_FULLSCREEN);
}

} // namespace godot

namespace standin {

// Restores the defaults of every field at once. As size_set becomes false again, the window's size
// follows the project settings until the next window_set_size().
void display_reset() {
	godot::state() = godot::DisplayState();
}

} // namespace standin
