/*
 * Works a hand mill through five grinds and follows the flour level, the size of the heap and the
 * prompt. A press starts a grind, stepping frames finishes it, and the flour and hint arrive at
 * the end.
 */
#include "props/millstone.h"
#include "props/workshop_prop_fixture.h"
#include "wildlife_test_support.h"

#include <cmath>

using namespace godot;

TEST_F(WorkshopPropTest, TheMillGrindsFlourAQuarterAtATime) {
	director = add_director_probe(scene_root());
	Millstone *mill = add_prop<Millstone>("Millstone", Vector3());
	EXPECT_EQ(mill->get_prompt(), String::utf8("按 E 推一推石磨"));
	// The heap's scale is 0.4 + 0.6 * level: a quarter gives 0.55, a half 0.7. The fifth grind
	// finds the trough full and adds nothing.
	const float heaps[] = { 0.55f, 0.7f, 0.85f, 1.0f, 1.0f };
	for (int grind = 0; grind < 5; grind++) {
		mill->interact(Vector3());
		EXPECT_TRUE(mill->get_grinding());
		EXPECT_EQ(mill->get_prompt(), String::utf8("石轮吱呀吱呀地转…"));
		// A press during a grind is ignored, so the count rises by one per round.
		mill->interact(Vector3());
		EXPECT_EQ(mill->get_grinds(), grind + 1);
		step(120);
		EXPECT_TRUE(mill->get_grinding()) << "ends only once more than 2 s have passed";
		step(2);
		EXPECT_FALSE(mill->get_grinding());
		EXPECT_NEAR(mill->get_flour_level(), std::fmin(1.0f, 0.25f * static_cast<float>(grind + 1)), 1e-5f);
		EXPECT_NEAR(mill->flour_pile->get_scale().x, heaps[grind], 1e-5f);
	}
	ASSERT_EQ(director->hints.size(), 5u);
	EXPECT_EQ(director->hints[0].first, String::utf8("磨出一些面粉 · 槽里积了一小堆"));
	EXPECT_FLOAT_EQ(director->hints[0].second, 2.6f);
	EXPECT_EQ(clip_length(Millstone::make_rumble()), 44100);
}
