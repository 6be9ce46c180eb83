/*
 * Adds just a constructor to BoxContainer and binds no methods of its own.
 */
#pragma once

#include <godot_cpp/classes/box_container.hpp>

namespace godot {

class HBoxContainer : public BoxContainer {
	GDCLASS(HBoxContainer, BoxContainer)

protected:
	static void _bind_methods() {}

public:
	HBoxContainer();
};

} // namespace godot
