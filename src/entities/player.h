#pragma once

#include <godot_cpp/classes/character_body3d.hpp>
#include <godot_cpp/classes/input_event.hpp>

namespace godot {

class Player : public CharacterBody3D {
	GDCLASS(Player, CharacterBody3D)

protected:
	static void _bind_methods();

public:
	void _input(const Ref<InputEvent> &p_event) override;
};

} // namespace godot
