#pragma once

namespace godot {

class TerrainBuilder;

// Whether the water over the ground at (p_x, p_z) is at least p_depth deep: exactly
// !(water_level - height_at(p_x, p_z) < p_depth), but over the flat middle of the home lake's bed
// without working out the whole height field.
bool terrain_is_deeper_than(const TerrainBuilder &p_terrain, float p_x, float p_z, float p_depth);

} // namespace godot
