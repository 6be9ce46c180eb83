#include "kit/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

using namespace godot;

// The first outputs of a default-seeded std::mt19937 (seed 5489) are fixed by the standard:
// 3499211612, 581869302, 3890346734, 3586334585.

TEST(MtRandom, UnitValueFromOneOutput) {
	struct Case {
		uint32_t bits;
		float expected;
	};
	const Case cases[] = {
		{ 0u, 0.0f },
		{ 0x80000000u, 0.5f },
		{ 1u, 0x1p-32f },
		// 0xFFFFFF00 is the largest output whose float is below 2^32.
		{ 0xFFFFFF00u, 0x1.fffffep-1f },
		// These round to 2^32, i.e. U = 1, and are pulled back to the largest float below 1.
		{ 0xFFFFFF80u, 0x1.fffffep-1f },
		{ 0xFFFFFFFFu, 0x1.fffffep-1f },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(rand_unit_from_bits(c.bits), c.expected) << std::hex << c.bits;
	}
	EXPECT_LT(RAND_UNIT_MAX, 1.0f);
	EXPECT_EQ(RAND_UNIT_MAX, std::nextafter(1.0f, 0.0f));
}

TEST(MtRandom, EveryHelperTakesExactlyOneDraw) {
	std::mt19937 rng;
	EXPECT_EQ(rand_unit(rng), 0.81472367f); // 3499211612·2^-32
	EXPECT_EQ(rand_range(rng, -2.0f, 3.0f), -2.0f + 5.0f * 0.135477006f);
	EXPECT_EQ(rand_pick(rng, 7), 6); // 7·0.905791938 = 6.34
	EXPECT_EQ(rand_mod(rng, 1000), 585u); // 3586334585 mod 1000

	std::mt19937 reference;
	reference.discard(4);
	EXPECT_TRUE(rng == reference) << "four values, four outputs";
}

TEST(MtRandom, RangesPicksAndModuloFollowTheOutputs) {
	std::mt19937 rng;
	EXPECT_EQ(rand_mod(rng, 1000), 612u);
	EXPECT_EQ(rand_mod(rng, 7), 0u); // 581869302 = 7·83124186
	EXPECT_EQ(rand_pick(rng, 10), 9) << "10·0.905791938 truncates to 9";
	EXPECT_EQ(rand_range(rng, 10.0f, 20.0f), 10.0f + 10.0f * 0.835008562f);

	// Degenerate arguments still take their draw, so the sequence after them stays the same.
	std::mt19937 a;
	std::mt19937 b;
	EXPECT_EQ(rand_pick(a, 0), 0);
	EXPECT_EQ(rand_pick(a, -3), 0);
	EXPECT_EQ(rand_mod(a, 0), 0u);
	b.discard(3);
	EXPECT_TRUE(a == b);
	EXPECT_EQ(rand_range(a, 4.0f, 4.0f), 4.0f);
}

TEST(MtRandom, PicksAndRangesStayInside) {
	std::mt19937 rng(20240601u);
	for (int i = 0; i < 20000; i++) {
		const float u = rand_unit(rng);
		ASSERT_GE(u, 0.0f);
		ASSERT_LT(u, 1.0f);
		const int pick = rand_pick(rng, 5);
		ASSERT_GE(pick, 0);
		ASSERT_LT(pick, 5);
		const float r = rand_range(rng, -1.5f, 2.5f);
		ASSERT_GE(r, -1.5f);
		ASSERT_LE(r, 2.5f);
	}
}

TEST(WildlifeKit, IndexHashWrapsInThirtyTwoBits) {
	EXPECT_EQ(index_hash(0), 1013904223u);
	EXPECT_EQ(index_hash(1), 1015568748u);
	// 1664525·2581 + 1013904223 passes 2^32 once.
	EXPECT_EQ(index_hash(2581), static_cast<uint32_t>(1664525ull * 2581ull + 1013904223ull - 4294967296ull));
	EXPECT_EQ(index_hash(0xFFFFFFFFu), 1013904223u - 1664525u);
	// 1013904223 is 0x3C6EF35F: its lowest 15 bits are 0x735F.
	EXPECT_FLOAT_EQ(index_noise(0), 29535.0f / 32767.0f - 0.5f);
	for (uint32_t i = 0; i < 20000; i += 37) {
		EXPECT_GE(index_noise(i), -0.5f);
		EXPECT_LE(index_noise(i), 0.5f);
	}
}

TEST(WildlifeKit, PositionSeedsTruncateCheckedAndWrapUnsigned) {
	const double inf = std::numeric_limits<double>::infinity();
	const struct {
		double value;
		int64_t truncated;
	} truncations[] = {
		{ 12.9, 12 },
		{ -12.9, -12 },
		{ -0.7, 0 },
		{ 9.0e18, 9000000000000000000ll },
		{ std::nan(""), 0 },
		{ inf, 0 },
		{ -inf, 0 },
		{ 9223372036854775808.0, 0 },
		{ -9223372036854775808.0, 0 },
		{ 1.0e30, 0 },
	};
	for (const auto &row : truncations) {
		EXPECT_EQ(seed_truncate(row.value), row.truncated) << row.value;
	}

	// truncate, add, low 32 bits: a negative sum wraps modulo 2^32.
	EXPECT_EQ(position_seed(1234.9, 17), 1251u);
	EXPECT_EQ(position_seed(-100.5, 17), 4294967296u - 83u);
	EXPECT_EQ(position_seed(5.0e9), static_cast<uint32_t>(5000000000ull - 4294967296ull));
	EXPECT_EQ(position_seed(std::nan(""), 17), 17u);
	EXPECT_EQ(seed_low_bits(-1), 0xFFFFFFFFu);

	// A negative term shifts as its two's complement bits would, never as a shift of a negative number.
	EXPECT_EQ(seed_shift_left(-3, 13), 4294967296u - 3u * 8192u);
	EXPECT_EQ(seed_shift_left(1, 31), 0x80000000u);
	EXPECT_EQ(seed_shift_left(1, 32), 0u);
	EXPECT_EQ(seed_shift_left(1, 64), 0u);

	// A seed formula of single-precision sums at a lakeside point keeps the plain formula's value.
	const float x = -8.6f;
	const float y = 0.31f;
	const float z = -13.5f;
	float s = 73.0f * x + 7.0f * y;
	s = s + 131.0f * z;
	EXPECT_EQ(position_seed(s, 17), static_cast<uint32_t>(static_cast<int32_t>(s) + 17));
}
