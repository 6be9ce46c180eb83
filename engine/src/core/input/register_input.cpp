/*
 * Registers the input event types, the Input and InputMap classes and DisplayServer with ClassDB,
 * which makes them available by name.
 */
#include <godot_cpp/classes/display_server.hpp>
#include <godot_cpp/classes/input.hpp>
#include <godot_cpp/classes/input_event_action.hpp>
#include <godot_cpp/classes/input_event_joypad_button.hpp>
#include <godot_cpp/classes/input_event_joypad_motion.hpp>
#include <godot_cpp/classes/input_event_key.hpp>
#include <godot_cpp/classes/input_event_mouse_button.hpp>
#include <godot_cpp/classes/input_event_mouse_motion.hpp>
#include <godot_cpp/classes/input_map.hpp>

#include "core/register_engine_classes.hpp"

namespace standin {

using namespace godot;

void register_input_classes() {
	// Keep base classes ahead of the classes derived from them, because registration expects the
	// parent to be known: InputEvent, InputEventFromWindow, InputEventWithModifiers, then
	// InputEventKey. The abstract ones serve as parents and cannot be instantiated through
	// ClassDB.
	ClassDB::register_abstract_class<InputEvent>();
	ClassDB::register_abstract_class<InputEventFromWindow>();
	ClassDB::register_abstract_class<InputEventWithModifiers>();
	ClassDB::register_class<InputEventKey>();
	ClassDB::register_abstract_class<InputEventMouse>();
	ClassDB::register_class<InputEventMouseButton>();
	ClassDB::register_class<InputEventMouseMotion>();
	ClassDB::register_class<InputEventJoypadButton>();
	ClassDB::register_class<InputEventJoypadMotion>();
	ClassDB::register_class<InputEventAction>();
	ClassDB::register_class<Input>();
	ClassDB::register_class<InputMap>();
	ClassDB::register_class<DisplayServer>();
}

} // namespace standin
