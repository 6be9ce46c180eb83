/*
 * Adds a window id to the base event, held as a plain number, so an event does not keep a window
 * object alive.
 */
#pragma once

#include <godot_cpp/classes/input_event.hpp>

namespace godot {

class InputEventFromWindow : public InputEvent {
	GDCLASS(InputEventFromWindow, InputEvent)

	int64_t _window_id = 0;

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	void _standin_copy_from(const Resource &p_source, bool p_subresources) override;

public:
	void set_window_id(int64_t p_id) { _window_id = p_id; }
	int64_t get_window_id() const { return _window_id; }
};

} // namespace godot
