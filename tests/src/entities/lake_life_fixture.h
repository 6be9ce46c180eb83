#pragma once

// The lake creatures' tests: a wildlife tree that adds a creature by name, with the jump switches
// cleared after each test.

#include "wildlife_test_support.h"

#include <godot_cpp/classes/os.hpp>

class LakeLifeTest : public WildlifeTest {
protected:
	template <class T>
	T *add_creature(const char *p_name, const godot::Vector3 &p_position = godot::Vector3()) {
		T *node = memnew(T);
		node->set_name(p_name);
		node->set_position(p_position);
		scene_root()->add_child(node);
		return node;
	}
	void TearDown() override {
		godot::OS::get_singleton()->unset_environment("VELMO_FORCE_JUMP");
		godot::OS::get_singleton()->unset_environment("VELMO_JUMP_LOOP");
		WildlifeTest::TearDown();
	}
};
