/*
 * Finds the terrain and the director for props, stands nodes on the ground and passes hint text
 * on. The const char overload decodes its text as UTF-8 and then goes through the String one.
 */
#include "props/prop_habits.h"

#include "world/terrain_builder.h"

#include <godot_cpp/classes/engine.hpp>

namespace godot {

bool prop_in_editor() {
	return Engine::get_singleton()->is_editor_hint();
}

TerrainBuilder *find_terrain(const Node *p_node, Lookup p_lookup, bool p_also_builder_name) {
	if (p_lookup == Lookup::FROM_ROOT) {
		return find_from_root<TerrainBuilder>(p_node, "Terrain");
	}
	// p_also_builder_name counts here alone; the root lookup above tries just "Terrain". A null
	// node gives null.
	return p_node ? TerrainBuilder::find_in(p_node->get_parent(), p_also_builder_name) : nullptr;
}

TerrainBuilder *snap_to_ground(Node3D *p_node, Lookup p_lookup, float p_lift) {
	TerrainBuilder *terrain = find_terrain(p_node, p_lookup);
	snap_to_terrain(p_node, terrain, p_lift);
	return terrain;
}

bool flash_hint(const Node *p_node, const String &p_text, float p_seconds, Lookup p_lookup) {
	return call_if_present(find_neighbour<Node>(p_node, "GameDirector", p_lookup), "flash_hint", p_text, p_seconds);
}

bool flash_hint(const Node *p_node, const char *p_utf8, float p_seconds, Lookup p_lookup) {
	return flash_hint(p_node, String::utf8(p_utf8), p_seconds, p_lookup);
}

} // namespace godot
