#pragma once

// Engine-side access to the input singletons: the frame loop delivers queued events, the harness queues
// them and reads back what the game asked of the devices.

#include <godot_cpp/classes/input_event.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <functional>
#include <string>

namespace godot {
class InputMap;
} // namespace godot

namespace standin {

// Start of a frame: updates Input's polled state with each queued event, then hands it to p_deliver (the
// frame loop's root viewport); without one only the polled state moves. Joypad connections queued before
// are applied in order.
void input_flush_events(const std::function<void(const godot::Ref<godot::InputEvent> &)> &p_deliver);
// The input clock (mouse velocity, vibration time) moves with the frames, not with the wall clock.
void input_advance_time(double p_delta);
// Back to no keys held, no joypads, visible mouse, windowed; the InputMap is read again from the project.
void input_reset();

void input_queue_event(const godot::Ref<godot::InputEvent> &p_event);
void input_queue_joy_connection(int p_device, bool p_connected, const std::string &p_name);
godot::Vector2 input_mouse_position();
bool input_joy_vibration_active(int p_device);

// Events of one action in the map's order, and the deadzone; false when the action is missing.
bool input_map_action_info(const godot::StringName &p_action, int &r_event_count, float &r_deadzone);
// Index of the action's event that matches p_event (or the event count for an InputEventAction of it), -1
// when none; fills pressed and strengths.
int input_map_match(const godot::InputEvent *p_event, const godot::StringName &p_action, bool p_exact_match, bool *r_pressed, float *r_strength, float *r_raw_strength);
// Actions in the map's order.
std::vector<godot::StringName> input_map_action_names();
void input_map_reload();
// The error text for an action the map lacks, with the closest name when one is similar enough.
godot::String input_map_missing_action_text(const godot::StringName &p_action);

// DisplayServer: back to windowed at the project's size, visible mouse.
void display_reset();

} // namespace standin
