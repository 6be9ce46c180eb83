#pragma once

// The kite's, the hearth's, the pump's and the mill's tests: a player fixture with a place for the
// director that records their hints.

#include "entities/player_fixture.h"
#include "wildlife_test_support.h"

#include <cmath>

class WorkshopPropTest : public PlayerTest {
protected:
	godot::WildlifeDirectorProbe *director = nullptr;
};
