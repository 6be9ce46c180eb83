#pragma once

#include "wildlife_test_support.h"
#include "world/terrain_builder.h"

// The garden, path and cabin props that stand about the homestead: built, read, stacked and looked
// through, each following the sky it finds.
class GardenPropTest : public WildlifeTest {
protected:
	godot::TerrainBuilder *terrain = nullptr;

	godot::TerrainBuilder *add_terrain() {
		terrain = add_idle<godot::TerrainBuilder>("Terrain");
		return terrain;
	}
	godot::String last_hint() const { return director && !director->hints.empty() ? director->hints.back().first : godot::String(); }
	float last_seconds() const { return director && !director->hints.empty() ? director->hints.back().second : 0.0f; }
	size_t hint_count() const { return director ? director->hints.size() : 0; }
};
