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
	template <class T>
	T *add_prop(const char *p_name, const godot::Vector3 &p_position, godot::Node *p_parent = nullptr) {
		T *prop = memnew(T);
		prop->set_name(p_name);
		prop->set_position(p_position);
		(p_parent ? p_parent : scene_root())->add_child(prop);
		return prop;
	}
	godot::String last_hint() const { return director && !director->hints.empty() ? director->hints.back().first : godot::String(); }
	float last_seconds() const { return director && !director->hints.empty() ? director->hints.back().second : 0.0f; }
	size_t hint_count() const { return director ? director->hints.size() : 0; }
};
