/*
 * Shared part of the mouse events: the held buttons as a bit mask and two positions, on top of the
 * modifier and window data. The button and motion events derive from it.
 */
#pragma once

#include <godot_cpp/classes/input_event_with_modifiers.hpp>
#include <godot_cpp/variant/vector2.hpp>

namespace godot {

class InputEventMouse : public InputEventWithModifiers {
	GDCLASS(InputEventMouse, InputEventWithModifiers)

	int64_t _button_mask = 0;
	// Setting one position does not update the other, so both have to be written when an event is
	// built or moved.
	Vector2 _position;
	Vector2 _global_position;

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	void _standin_copy_from(const Resource &p_source, bool p_subresources) override;

public:
	void set_button_mask(BitField<MouseButtonMask> p_mask) { _button_mask = int64_t(p_mask); }
	BitField<MouseButtonMask> get_button_mask() const { return BitField<MouseButtonMask>(_button_mask); }
	void set_position(const Vector2 &p_position) { _position = p_position; }
	Vector2 get_position() const { return _position; }
	void set_global_position(const Vector2 &p_position) { _global_position = p_position; }
	Vector2 get_global_position() const { return _global_position; }

	// Raw access to the same mask that the BitField pair above converts, for callers that work
	// with a plain integer.
	STANDIN_INTERNAL()
	void _standin_set_button_mask_bits(int64_t p_mask) { _button_mask = p_mask; }
	int64_t _standin_get_button_mask_bits() const { return _button_mask; }
};

} // namespace godot
