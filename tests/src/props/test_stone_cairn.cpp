/*
 * Covers a cairn that starts with six visible stones and takes two more, one for each use, and the
 * rocking of the stone last added. The first test follows count, prompt and hints until the cairn
 * is full. The second needs no director and follows one rocking stone at a time through
 * wobble_stone and wobble_time.
 */
#include "props/garden_prop_fixture.h"
#include "props/scene_reach.h"
#include "props/stone_cairn.h"

#include <cmath>

using namespace godot;

TEST_F(GardenPropTest, TheCairnTakesTwoMoreStonesThenIsFull) {
	add_director();
	StoneCairn *cairn = add_prop<StoneCairn>("StoneCairn", Vector3());
	const String open = String::utf8("按 E 往上放一块石头");
	const String full = String::utf8("石堆已经很高了");
	for (int i = 0; i < StoneCairn::STONE_SLOTS; i++) {
		EXPECT_EQ(cairn->stones[i]->is_visible(), i < 6) << i;
	}
	// The stack: each stone sits 0.78 of the radius below it higher and is a hair smaller.
	EXPECT_NEAR(cairn->stones[5]->get_position().y, 0.580f, 5e-4f);
	EXPECT_NEAR(cairn->stones[7]->get_position().y, 0.715f, 5e-4f);
	// The height is compared with itself, so only the x and z offsets of 0.01 are tested here.
	EXPECT_TRUE(cairn->stones[7]->get_position().is_equal_approx(Vector3(0.01f, cairn->stones[7]->get_position().y, 0.01f)));

	struct Use {
		int count, additions;
		const char *prompt;
		size_t hints;
	};
	// The third use meets a full cairn: count and additions stay at 8 and 2, and no further hint
	// appears.
	const Use uses[] = { { 7, 1, "按 E 往上放一块石头", 1 }, { 8, 2, "石堆已经很高了", 2 }, { 8, 2, "石堆已经很高了", 2 } };
	EXPECT_EQ(String(cairn->call("get_prompt")), open);
	for (const Use &u : uses) {
		cairn->call("interact", Vector3());
		EXPECT_EQ(int(cairn->call("get_stone_count")), u.count);
		EXPECT_EQ(int(cairn->call("get_additions")), u.additions);
		EXPECT_EQ(String(cairn->call("get_prompt")), String::utf8(u.prompt));
		EXPECT_EQ(hint_count(), u.hints);
		// Two seconds outlast the 1.6 s of rocking, so each use starts with the stack at rest.
		step(120);
	}
	EXPECT_EQ(director->hints[0], std::make_pair(String::utf8("石头轻轻晃了一下 · 又稳住了"), 2.2f));
	EXPECT_TRUE(cairn->stones[7]->is_visible());
	EXPECT_NE(String(cairn->call("get_prompt")), open);
	EXPECT_EQ(String(cairn->call("get_prompt")), full);
}

TEST_F(GardenPropTest, TheNewStoneRocksAndTheOneItReplacedKeepsItsAngle) {
	StoneCairn *cairn = add_prop<StoneCairn>("StoneCairn", Vector3());
	cairn->stones[5]->set_rotation(Vector3(0, 0, 0.3f));
	step();
	// Before any use the sixth stone is held level.
	EXPECT_EQ(cairn->stones[5]->get_rotation(), Vector3());

	cairn->interact(Vector3());
	EXPECT_EQ(cairn->wobble_stone, cairn->stones[6]);
	step(10);
	const float left = cairn->wobble_time;
	EXPECT_NEAR(left, 1.6f - 10.0f / 60.0f, 1e-5f);
	// After 10 frames 1.4333 s are left and 0.1667 s have passed, so the angle is 1.4333 *
	// sin(3.0) * 0.08, about 0.0162 rad. The time left is also the amplitude, which is why the
	// swing shrinks.
	EXPECT_NEAR(cairn->stones[6]->get_rotation().z, left * std::sin((1.6f - left) * 18.0f) * 0.08f, 1e-6f);
	EXPECT_NE(cairn->stones[6]->get_rotation().z, 0.0f);

	// A second use during the rocking hands the wobble to the next stone with a fresh 1.6 s. The
	// earlier stone is no longer turned and stays tilted.
	cairn->interact(Vector3());
	const float kept = cairn->stones[6]->get_rotation().z;
	step(5);
	EXPECT_EQ(cairn->stones[6]->get_rotation().z, kept);
	EXPECT_EQ(cairn->wobble_stone, cairn->stones[7]);
	EXPECT_FLOAT_EQ(cairn->wobble_time, 1.6f - 5.0f / 60.0f);

	// The rocking dies away to exactly level once the time runs out, and no more than 0.128 rad.
	float widest = 0.0f;
	for (int k = 0; k < 100; k++) {
		step();
		widest = std::fmax(widest, std::fabs(cairn->stones[7]->get_rotation().z));
	}
	// The sine is at most 1 and the time left at most 1.6, so the angle can't pass 1.6 * 0.08 =
	// 0.128.
	EXPECT_LE(widest, 0.128f);
	EXPECT_EQ(cairn->stones[7]->get_rotation().z, 0.0f);
	EXPECT_LE(cairn->wobble_time, 0.0f);
}
