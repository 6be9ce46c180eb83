#pragma once

// The camp yard's props (the dog, the oven, the washing line, the coop, the fairy ring, the guitar and the
// bookshelf), each run frame by frame at a fixed 1/60 s beside a sky the test sets, a player and a
// director that records every hint.

#include "props/prop_fixture.h"

#include <godot_cpp/variant/utility_functions.hpp>

#include <cmath>

class CampYardPropTest : public PropTest {
protected:
	// A real player that stays where the test puts it.
	godot::Player *add_still_player(const godot::Vector3 &p_feet) {
		godot::Player *body = add_player(p_feet);
		hold_still(body);
		return body;
	}
};
