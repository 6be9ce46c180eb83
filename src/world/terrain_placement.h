#pragma once

// How the game's nodes find the terrain and stand on it.

#include "kit/lookup.h"
#include "kit/node_ref.h"

#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class SkyCycle;
class TerrainBuilder;

// The terrain found by p_lookup under the name "Terrain"; when that is missing or no terrain, the name
// "TerrainBuilder" is tried the same way for the classes that also accept it.
TerrainBuilder *find_terrain(const Node *p_node, Lookup p_lookup, bool p_also_builder_name = false);

// The terrain held in r_ref while it lives; until then looked for again (as find_terrain) on every call.
TerrainBuilder *keep_terrain(NodeRef<TerrainBuilder> &r_ref, const Node *p_node, Lookup p_lookup, bool p_also_builder_name = false);

// Moves p_node (global) to p_terrain's height at its own x and z plus p_lift; nothing without a terrain.
void snap_to_terrain(Node3D *p_node, const TerrainBuilder *p_terrain, float p_lift);

// Sets the node's global y once to the height of the terrain found by p_lookup plus p_lift; without a
// terrain the scene height stays. Returns the terrain it stood the node on, or null.
TerrainBuilder *snap_to_ground(Node3D *p_node, Lookup p_lookup, float p_lift = 0.0f);

// The neighbours most creatures take on READY: when p_node has a parent, its siblings "SkyCycle" (a
// SkyCycle) and "Player" (a Node3D) go into r_sky and r_player, and p_node is snapped to the height of
// the terrain beside it ("Terrain", else "TerrainBuilder") plus p_lift. Without a parent nothing happens.
void settle_creature(Node3D *p_node, NodeRef<SkyCycle> &r_sky, NodeRef<Node3D> &r_player, float p_lift);

} // namespace godot
