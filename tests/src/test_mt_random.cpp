#include "mt_random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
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
