#pragma once

// The one way the game turns Mersenne Twister output into numbers. The standard distributions are not
// used: their algorithms differ between standard libraries, and layouts and clips must repeat everywhere.

#include <cstdint>
#include <random>

namespace godot {

// The largest float below 1.
constexpr float RAND_UNIT_MAX = 0x1.fffffep-1f;

// One 32-bit output as a float in [0, 1): the output times 2^-32, with a result that rounds up to 1
// replaced by RAND_UNIT_MAX.
inline float rand_unit_from_bits(uint32_t p_bits) {
	const float u = static_cast<float>(p_bits) * 0x1p-32f;
	return u < 1.0f ? u : RAND_UNIT_MAX;
}

inline uint32_t rand_next_bits(std::mt19937 &p_rng) {
	return static_cast<uint32_t>(p_rng());
}

// U in [0, 1) from one draw.
inline float rand_unit(std::mt19937 &p_rng) {
	return rand_unit_from_bits(rand_next_bits(p_rng));
}

// a + (b - a)·U from one draw.
inline float rand_range(std::mt19937 &p_rng, float p_a, float p_b) {
	return p_a + (p_b - p_a) * rand_unit(p_rng);
}

// truncate(count·U), one of 0 ... count - 1; 0 when count is not positive (the draw is still taken).
inline int rand_pick(std::mt19937 &p_rng, int p_count) {
	const float u = rand_unit(p_rng);
	if (p_count <= 0) {
		return 0;
	}
	const float limit = static_cast<float>(p_count);
	const float picked = limit * u;
	// Above 2^24 the product can round up to the count itself.
	if (picked >= limit) {
		return p_count - 1;
	}
	return static_cast<int>(picked);
}

// The raw output modulo n; 0 when n is 0 (the draw is still taken).
inline uint32_t rand_mod(std::mt19937 &p_rng, uint32_t p_n) {
	const uint32_t bits = rand_next_bits(p_rng);
	return p_n == 0 ? 0 : bits % p_n;
}

} // namespace godot
