#pragma once

// The value noise's lattice: its sine hash, the table that holds the hash of every lattice point the
// terrain covers, and the floor the noise is taken with. value_noise runs tens of millions of times while
// the world is built, so its table path is inline and everything rare is out of line.

#include <godot_cpp/core/defs.hpp>

#include <cmath>
#include <cstdint>

namespace godot {
namespace terrain_noise {

// The table covers lattice points -512 ... 511 on both axes: the finest octave of the height field's
// third noise lies around -350 in x and 300 in z, and the ground colours' fine noises reach ±500.
constexpr int HASH_TABLE_MIN = -512;
constexpr int HASH_TABLE_SIDE = 1024;

// std::floor without the library call, with the same result for every float: below 2^23 a float may
// have a fraction, above it every float is a whole number (and infinities and NaN come back as given).
_FORCE_INLINE_ float floor_exact(float p_v) {
	if (!(std::fabs(p_v) < 8388608.0f)) {
		return p_v;
	}
	const float t = float(int32_t(p_v));
	// A whole number (-0 included) is its own floor.
	if (t == p_v) {
		return p_v;
	}
	return t > p_v ? t - 1.0f : t;
}

// fract(sin(127.1·a + 311.7·b) · 43758.5453), the hash of the lattice point (a, b).
float lattice_hash(float p_a, float p_b);

// The hashes of every point of the table, row by row along a; filled once, on first use.
const float *build_hash_table();

_FORCE_INLINE_ const float *hash_table() {
	static const float *const table = build_hash_table();
	return table;
}

// The four corner hashes of a cell outside the table.
void far_cell_hashes(float p_ix, float p_iz, float &r_00, float &r_10, float &r_01, float &r_11);

} // namespace terrain_noise
} // namespace godot
