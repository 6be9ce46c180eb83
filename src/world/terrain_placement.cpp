/*
 * Finds the terrain from another node by name and sets a node's global y to the terrain height
 * under it plus a lift. The snapping methods end in snap_to_terrain, which does nothing when
 * either pointer is null, so a failed lookup leaves the node where it was.
 */
#include "world/terrain_placement.h"

#include "world/sky_cycle.h"
#include "world/terrain_builder.h"

namespace godot {

TerrainBuilder *find_terrain(const Node *p_node, Lookup p_lookup, bool p_also_builder_name) {
	TerrainBuilder *terrain = find_neighbour<TerrainBuilder>(p_node, "Terrain", p_lookup);
	if (!terrain && p_also_builder_name) {
		terrain = find_neighbour<TerrainBuilder>(p_node, "TerrainBuilder", p_lookup);
	}
	return terrain;
}

TerrainBuilder *keep_terrain(NodeRef<TerrainBuilder> &r_ref, const Node *p_node, Lookup p_lookup, bool p_also_builder_name) {
	return keep_or_find(r_ref, [p_node, p_lookup, p_also_builder_name]() { return find_terrain(p_node, p_lookup, p_also_builder_name); });
}

void snap_to_terrain(Node3D *p_node, const TerrainBuilder *p_terrain, float p_lift) {
	if (!p_node || !p_terrain) {
		return;
	}
	Vector3 position = p_node->get_global_position();
	// Only y changes; x and z are both the lookup point and the kept position.
	position.y = p_terrain->height_at(position.x, position.z) + p_lift;
	p_node->set_global_position(position);
}

TerrainBuilder *snap_to_ground(Node3D *p_node, Lookup p_lookup, float p_lift) {
	TerrainBuilder *terrain = find_terrain(p_node, p_lookup);
	snap_to_terrain(p_node, terrain, p_lift);
	return terrain;
}

void settle_creature(Node3D *p_node, NodeRef<SkyCycle> &r_sky, NodeRef<Node3D> &r_player, float p_lift) {
	// The sky, the player and the terrain are all looked up beside the node, so without a parent
	// the references stay untouched.
	if (!p_node || !p_node->get_parent()) {
		return;
	}
	r_sky.set(find_sibling<SkyCycle>(p_node, "SkyCycle"));
	r_player.set(find_sibling<Node3D>(p_node, "Player"));
	snap_to_terrain(p_node, find_terrain(p_node, Lookup::SIBLING, true), p_lift);
}

} // namespace godot
