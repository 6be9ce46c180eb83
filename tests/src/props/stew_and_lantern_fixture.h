#pragma once

// The stew pot's, the stew bowls' and the wish lanterns' tests: a player fixture that adds a prop by name.

#include "entities/player_fixture.h"
#include "wildlife_test_support.h"

class StewAndLanternTest : public PlayerTest {
protected:
	godot::WildlifeDirectorProbe *director = nullptr;

	std::vector<std::string> expected(std::initializer_list<const char *> p_calls) { return std::vector<std::string>(p_calls.begin(), p_calls.end()); }
};
