#pragma once

#include <array>

namespace godot {

class TerrainBuilder;

// The height at the point asked last, for a caller that asks at one point frame after frame (the player
// standing still): the field depends on the point and on height_field_inputs() alone, so the same bits in
// give the same height out, and only a change of any of them works it out again.
class HeightMemo {
public:
	float height_at(const TerrainBuilder &p_terrain, float p_x, float p_z);

private:
	bool _known = false;
	float _x = 0.0f;
	float _z = 0.0f;
	std::array<float, 17> _ground = {};
	float _height = 0.0f;
};

} // namespace godot
