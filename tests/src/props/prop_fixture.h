#pragma once

// The fixture of the usable-prop tests: a real player (see player_fixture.h) beside an idle sky the test
// sets, an idle terrain and a director that records every hint, stepped at a fixed 1/60 s.

#include "entities/player_fixture.h"
#include "wildlife_test_support.h"
#include "world/terrain_builder.h"

#include <cstddef>

class PropTest : public PlayerTest {
protected:
	static constexpr double FRAME = 1.0 / 60.0;

	godot::WildlifeDirectorProbe *director = nullptr;
	godot::SkyCycle *sky = nullptr;
	godot::TerrainBuilder *terrain = nullptr;

	void SetUp() override {
		PlayerTest::SetUp();
		register_director_probe();
	}
	// An idle sky at noon, dry, whose amounts the test sets by hand.
	godot::SkyCycle *add_sky() {
		sky = set_dry_noon(add_idle<godot::SkyCycle>("SkyCycle"));
		return sky;
	}
	godot::WildlifeDirectorProbe *add_director() {
		director = add_director_probe(scene_root());
		return director;
	}
	godot::TerrainBuilder *add_terrain() {
		terrain = add_idle<godot::TerrainBuilder>("Terrain");
		return terrain;
	}
	void frames(int p_count) { tree_->step(p_count, FRAME); }
	godot::String last_hint() const { return director && !director->hints.empty() ? director->hints.back().first : godot::String(); }
	float last_seconds() const { return director && !director->hints.empty() ? director->hints.back().second : 0.0f; }
	size_t hint_count() const { return director ? director->hints.size() : 0; }
};
