#pragma once

// The dandelions', the falling leaves' and the morning glory's tests: a wildlife tree that adds a plant by
// name, and a body that runs through it at a set speed.

#include "entities/player/player.h"
#include "wildlife_test_support.h"

#include <godot_cpp/classes/character_body3d.hpp>

class LivingPlantsTest : public WildlifeTest {
protected:
	template <class T>
	T *add_plant(const char *p_name) {
		T *node = memnew(T);
		node->set_name(p_name);
		scene_root()->add_child(node);
		return node;
	}
	// A body that moves at p_speed m/s along x wherever the test puts it.
	godot::CharacterBody3D *add_runner(const godot::Vector3 &p_at, float p_speed) {
		godot::CharacterBody3D *runner = memnew(godot::CharacterBody3D);
		runner->set_name("Player");
		runner->set_position(p_at);
		runner->set_velocity(godot::Vector3(p_speed, 0, 0));
		scene_root()->add_child(runner);
		return runner;
	}
};
