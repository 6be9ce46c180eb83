#pragma once

#include "node_ref.h"
#include "wildlife_kit.h"

#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/variant/string.hpp>

namespace godot {

class TerrainBuilder;

// Habits every camp and homestead prop shares: staying inert in the editor, finding its neighbours,
// standing on the ground and putting a line on the director's hint bar.

// True while the node runs inside the editor: a prop then builds nothing and never processes.
bool prop_in_editor();

// Where a prop looks for a neighbour: the parent's child of that exact name, or the first node of that
// name anywhere below the scene root.
enum class Lookup {
	BESIDE,
	FROM_ROOT,
};

template <class T>
T *find_neighbour(const Node *p_node, const char *p_name, Lookup p_lookup) {
	return p_lookup == Lookup::BESIDE ? find_sibling<T>(p_node, p_name) : find_from_root<T>(p_node, p_name);
}

// The neighbour held in r_ref while it lives; until then looked for again on every call. For the
// neighbours a prop retries each frame until found and then keeps.
template <class T>
T *hold_neighbour(NodeRef<T> &r_ref, const Node *p_node, const char *p_name, Lookup p_lookup) {
	return keep_or_find(r_ref, [p_node, p_name, p_lookup]() { return find_neighbour<T>(p_node, p_name, p_lookup); });
}

// The terrain as "Terrain" beside the node or below the root; beside the node the name "TerrainBuilder"
// is tried too when p_also_builder_name is set.
TerrainBuilder *find_terrain(const Node *p_node, Lookup p_lookup, bool p_also_builder_name = false);

// Sets the node's global y once to the terrain height under it plus p_lift; without a terrain the scene
// height stays. Returns the terrain it stood the node on, or null.
TerrainBuilder *snap_to_ground(Node3D *p_node, Lookup p_lookup, float p_lift = 0.0f);

// Shows p_text on the director's hint line for p_seconds (the director found by p_lookup); a missing
// director skips the call. p_utf8 is the game's own text, UTF-8 encoded.
bool flash_hint(const Node *p_node, const String &p_text, float p_seconds, Lookup p_lookup);
bool flash_hint(const Node *p_node, const char *p_utf8, float p_seconds, Lookup p_lookup);

} // namespace godot
