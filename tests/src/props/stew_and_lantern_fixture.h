#pragma once

// The stew pot's, the stew bowls' and the wish lanterns' tests: a player fixture that adds a prop by name.

#include "entities/player_fixture.h"
#include "wildlife_test_support.h"

class StewAndLanternTest : public PlayerTest {
protected:
	godot::WildlifeDirectorProbe *director = nullptr;

	template <class T>
	T *add_prop(const char *p_name, const godot::Vector3 &p_position = godot::Vector3()) {
		T *prop = memnew(T);
		prop->set_name(p_name);
		prop->set_position(p_position);
		scene_root()->add_child(prop);
		return prop;
	}
	std::vector<std::string> expected(std::initializer_list<const char *> p_calls) { return std::vector<std::string>(p_calls.begin(), p_calls.end()); }
};
