#pragma once

namespace godot {

class TerrainBuilder;

// Whether the water over the ground at (p_x, p_z) is at least p_depth deep: exactly
// !(water_level - height_at(p_x, p_z) < p_depth), but over the flat middle of the home lake's bed
// without working out the whole height field.
bool terrain_is_deeper_than(const TerrainBuilder &p_terrain, float p_x, float p_z, float p_depth);

// The home lake's mask as the height field takes it, before the stream holds it back.
float home_lake_mask(float p_x, float p_z);
// True only where the mask is exactly 1 whatever its warp: deep inside the lake's widest disc.
bool home_lake_is_whole(float p_x, float p_z);
// True only where the mask is exactly 0 whatever its warp: beyond the reach of every disc and the ellipse.
bool home_lake_is_dry(float p_x, float p_z);

} // namespace godot
