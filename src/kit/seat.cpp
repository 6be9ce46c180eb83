#include "kit/seat.h"

#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/classes/input.hpp>

namespace godot {

bool seat_key_e_down() {
	Input *input = Input::get_singleton();
	return input && input->is_key_pressed(KEY_E);
}

bool seat_physical_key_e_down() {
	Input *input = Input::get_singleton();
	return input && input->is_physical_key_pressed(KEY_E);
}

} // namespace godot
