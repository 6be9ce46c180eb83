#pragma once

#include <godot_cpp/variant/vector3.hpp>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace godot {

// The glowing mushrooms' spots in the order placed, filed by square cells of the ground as well, so that
// the walkers asking every frame whether one is near look only at the cells around them.
class MushroomSpots {
public:
	void push_back(const Vector3 &p_spot);
	void clear();

	size_t size() const { return spots.size(); }
	bool empty() const { return spots.empty(); }
	const Vector3 &operator[](size_t p_index) const { return spots[p_index]; }
	std::vector<Vector3>::const_iterator begin() const { return spots.begin(); }
	std::vector<Vector3>::const_iterator end() const { return spots.end(); }
	operator const std::vector<Vector3> &() const { return spots; }
	bool operator==(const MushroomSpots &p_other) const { return spots == p_other.spots; }

	// Whether a spot lies less than p_radius away across the ground and less than 1.6 m above or below.
	bool any_near(const Vector3 &p_position, float p_radius) const;

private:
	std::vector<Vector3> spots;
	std::unordered_map<int64_t, std::vector<uint32_t>> cells;
	// Spots too far out (or not finite) for a cell, always looked at.
	std::vector<uint32_t> outside;

	bool is_near(const Vector3 &p_position, float p_radius, uint32_t p_index) const;
};

} // namespace godot
