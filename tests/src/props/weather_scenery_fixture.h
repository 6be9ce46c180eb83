#pragma once

// The wall clock's, the wind charms', the sunflowers', the swallow nest's and the turtle log's tests: a
// wildlife tree that adds a prop by name.

#include "wildlife_test_support.h"

class WeatherSceneryTest : public WildlifeTest {
protected:
	template <class T>
	T *add_prop(const char *p_name, const godot::Vector3 &p_position = godot::Vector3(), godot::Node *p_parent = nullptr) {
		T *prop = memnew(T);
		prop->set_name(p_name);
		prop->set_position(p_position);
		(p_parent ? p_parent : scene_root())->add_child(prop);
		return prop;
	}
};
