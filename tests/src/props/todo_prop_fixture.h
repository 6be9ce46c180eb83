#pragma once

// The mailbox's, the music box's and the hammock's tests: a player fixture with an idle noon sky, a prop
// added by name and a homestead to hang it under.

#include "entities/player_fixture.h"
#include "wildlife_test_support.h"

#include <godot_cpp/classes/global_constants.hpp>

class TodoPropTest : public PlayerTest {
protected:
	godot::WildlifeDirectorProbe *director = nullptr;
	godot::SkyCycle *sky = nullptr;

	godot::SkyCycle *add_sky(godot::Node *p_parent = nullptr) {
		sky = add_idle<godot::SkyCycle>("SkyCycle", p_parent);
		sky->time_of_day = 0.5f;
		sky->rain_amount = 0.0f;
		sky->snow_amount = 0.0f;
		return sky;
	}
	godot::Node3D *add_homestead() {
		godot::Node3D *homestead = memnew(godot::Node3D);
		homestead->set_name("Homestead");
		scene_root()->add_child(homestead);
		return homestead;
	}
};
