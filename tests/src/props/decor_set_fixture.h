#pragma once

// The barn tools and the beach finds: a wildlife tree that adds a set by name at a place.

#include "wildlife_test_support.h"

class DecorSetTest : public WildlifeTest {
protected:
	template <class T>
	T *add_set(const char *p_name, const godot::Vector3 &p_position) {
		T *set = memnew(T);
		set->set_name(p_name);
		set->set_position(p_position);
		scene_root()->add_child(set);
		return set;
	}
};
