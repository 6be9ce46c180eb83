/*
 * Checks that a garden gnome steps through its greetings, counts them, and lights its lantern by
 * the time of day. Greetings come from interact, with or without a director to show them; the
 * lantern changes only as frames run.
 */
#include "props/garden_gnome.h"
#include "props/usable_prop_fixture.h"

#include <godot_cpp/classes/global_constants.hpp>

#include <cmath>

using namespace godot;

TEST_F(UsablePropTest, TheGnomeGreetsInRotationAndLightsItsLanternOnlyAtNight) {
	add_director();
	add_sky();
	add_terrain();
	GardenGnome *gnome = add_prop<GardenGnome>("GardenGnome", Vector3(3, 5, 4));
	const float h = terrain->height_at(3, 4);
	EXPECT_EQ(gnome->get_interact_pos(), Vector3(3, h + 0.35f, 4));
	const int expected[5] = { 1, 2, 3, 0, 1 };
	for (int k = 0; k < 5; k++) {
		gnome->call("interact", Vector3());
		EXPECT_EQ(last_hint(), String::utf8(GardenGnome::LINES[expected[k]])) << k;
		EXPECT_FLOAT_EQ(last_seconds(), 3.2f);
	}
	EXPECT_EQ(director->hints[0].first, String::utf8("“今天的风不错。”他小声说。"));
	EXPECT_EQ(director->hints[3].first, String::utf8("地精抬眼看了看你，胡子上还沾着露水。"));
	EXPECT_EQ(int(gnome->call("get_greets")), 5);

	struct Case {
		float time;
		bool lit;
	};
	// Day includes both 0.26 and 0.74.
	const Case cases[] = { { 0.26f, false }, { 0.74f, false }, { 0.2599f, true }, { 0.7401f, true }, { 0.5f, false }, { 0.0f, true } };
	for (const Case &c : cases) {
		sky->time_of_day = c.time;
		frames(1);
		EXPECT_EQ(bool(gnome->call("get_lamp_on")), c.lit) << c.time;
		EXPECT_EQ(gnome->lamp->is_visible(), c.lit) << c.time;
		// The pulse runs between 0.8 and 1 even while the lamp is hidden.
		const float pulse = 0.9f + 0.1f * std::sin(5.0f * gnome->time);
		EXPECT_NEAR(gnome->lamp->get_scale().x, pulse, 1e-5f);
	}
}

TEST_F(UsablePropTest, TheGnomeCountsGreetingsWithoutADirector) {
	GardenGnome *gnome = add_prop<GardenGnome>("GardenGnome", Vector3());
	for (int k = 0; k < 3; k++) {
		gnome->interact(Vector3());
	}
	EXPECT_EQ(gnome->get_greets(), 3);
	frames(2);
	// With no sky the lamp stays dark.
	EXPECT_FALSE(gnome->get_lamp_on());
}
