#pragma once

// The one way the game turns Mersenne Twister output into numbers, and the fixed hashes and seeds that
// stand in for a generator where a value must follow from an index or a position. The standard
// distributions are not used: their algorithms differ between standard libraries, and layouts and clips
// must repeat everywhere.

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

// 1664525·i + 1013904223 modulo 2^32: a fresh value per sample index, not a running generator.
constexpr uint32_t index_hash(uint32_t p_index) {
	return 1664525u * p_index + 1013904223u;
}

// The hash's lowest 15 bits over 32767, minus 0.5: noise in [-0.5, 0.5].
inline float index_noise(uint32_t p_index) {
	return static_cast<float>(index_hash(p_index) & 0x7FFFu) / 32767.0f - 0.5f;
}

// The C library's classic step, ((1103515245·i + 12345) mod 32768) / 32767 − 0.5: the other fixed
// per-sample noise the creaks use.
inline float lcg_index_noise(uint32_t p_index) {
	return static_cast<float>((1103515245u * p_index + 12345u) & 0x7FFFu) / 32767.0f - 0.5f;
}

// A seed formula truncates a float sum toward zero and keeps the low 32 bits. The truncation goes into 64
// bits after a range check, and every later step (adding, shifting, mixing) is unsigned, so no value of
// any size is undefined; in-world positions give exactly the seeds of the plain formula.

// p_value truncated toward zero; 0 when it is not finite or lies outside the 64-bit range.
int64_t seed_truncate(double p_value);

// The low 32 bits of p_value (a negative value wraps modulo 2^32).
constexpr uint32_t seed_low_bits(int64_t p_value) {
	return static_cast<uint32_t>(static_cast<uint64_t>(p_value));
}

// seed_truncate(p_value) + p_add, kept to 32 bits.
inline uint32_t position_seed(double p_value, int64_t p_add = 0) {
	return static_cast<uint32_t>(static_cast<uint64_t>(seed_truncate(p_value)) + static_cast<uint64_t>(p_add));
}

// p_value (a truncated seed term) shifted left by p_bits as an unsigned value, kept to 32 bits.
constexpr uint32_t seed_shift_left(int64_t p_value, unsigned p_bits) {
	return p_bits >= 64 ? 0u : static_cast<uint32_t>(static_cast<uint64_t>(p_value) << p_bits);
}

} // namespace godot
