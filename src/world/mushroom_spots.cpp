#include "world/mushroom_spots.h"

#include <cmath>

namespace godot {

namespace {

constexpr float CELL_SIZE = 8.0f;
// Within this distance of the origin a cell's number is exact and a query's bounds round by far less
// than the slack below, so every spot the plain test could accept lies in a cell that is looked at.
constexpr float CELL_REACH = 100000.0f;
constexpr float BOUND_SLACK = 1.0f;
// Wider questions look at every spot.
constexpr float WIDEST_CELL_RADIUS = 64.0f;

bool in_cell_reach(float p_value) {
	return std::fabs(p_value) < CELL_REACH;
}

int64_t cell_of(float p_value) {
	return int64_t(std::floor(p_value / CELL_SIZE));
}

int64_t cell_key(int64_t p_x, int64_t p_z) {
	return int64_t(uint64_t(p_x) << 32) ^ (p_z & 0xffffffff);
}

} // namespace

void MushroomSpots::push_back(const Vector3 &p_spot) {
	const uint32_t index = uint32_t(spots.size());
	spots.push_back(p_spot);
	if (in_cell_reach(p_spot.x) && in_cell_reach(p_spot.z)) {
		cells[cell_key(cell_of(p_spot.x), cell_of(p_spot.z))].push_back(index);
	} else {
		outside.push_back(index);
	}
}

void MushroomSpots::clear() {
	spots.clear();
	cells.clear();
	outside.clear();
}

bool MushroomSpots::is_near(const Vector3 &p_position, float p_radius, uint32_t p_index) const {
	const Vector3 &spot = spots[p_index];
	const float dx = p_position.x - spot.x;
	const float dz = p_position.z - spot.z;
	return std::fabs(p_position.y - spot.y) < 1.6f && dx * dx + dz * dz < p_radius * p_radius;
}

bool MushroomSpots::any_near(const Vector3 &p_position, float p_radius) const {
	if (!(in_cell_reach(p_position.x) && in_cell_reach(p_position.z) && std::fabs(p_radius) < WIDEST_CELL_RADIUS)) {
		for (uint32_t i = 0; i < spots.size(); i++) {
			if (is_near(p_position, p_radius, i)) {
				return true;
			}
		}
		return false;
	}
	for (uint32_t i : outside) {
		if (is_near(p_position, p_radius, i)) {
			return true;
		}
	}
	const float reach = std::fabs(p_radius) + BOUND_SLACK;
	const int64_t x_end = cell_of(p_position.x + reach);
	const int64_t z_end = cell_of(p_position.z + reach);
	for (int64_t x = cell_of(p_position.x - reach); x <= x_end; x++) {
		for (int64_t z = cell_of(p_position.z - reach); z <= z_end; z++) {
			const auto cell = cells.find(cell_key(x, z));
			if (cell == cells.end()) {
				continue;
			}
			for (uint32_t i : cell->second) {
				if (is_near(p_position, p_radius, i)) {
					return true;
				}
			}
		}
	}
	return false;
}

} // namespace godot
