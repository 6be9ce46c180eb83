#pragma once

// The usable props' tests: the prop fixture, a plain node standing in for the player, and a prop added by
// name at a place and a turn.

#include "props/prop_fixture.h"

#include <godot_cpp/classes/global_constants.hpp>

inline float yaw_of(const godot::Node3D *p_node) {
	return p_node->get_rotation().y;
}

class UsablePropTest : public PropTest {
protected:
	// A plain node named "Player" standing in for the player.
	godot::Node3D *add_stand_in(const godot::Vector3 &p_position) {
		godot::Node3D *stand_in = memnew(godot::Node3D);
		stand_in->set_name("Player");
		stand_in->set_position(p_position);
		scene_root()->add_child(stand_in);
		return stand_in;
	}
};
