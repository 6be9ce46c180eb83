#pragma once

#include <godot_cpp/classes/character_body3d.hpp>
#include <godot_cpp/classes/input_event.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

class Player : public CharacterBody3D {
	GDCLASS(Player, CharacterBody3D)

public:
	// Set to 0.4 s at each landing and counted down by the physics step; the terrain's grass trampling
	// keeps a fading press at the landing point while it runs.
	double landing_trample_time = 0.0;
	Vector3 landing_position;

protected:
	static void _bind_methods();

public:
	void _input(const Ref<InputEvent> &p_event) override;
};

} // namespace godot
