/*
 * Follows the hearth from its steady burn through the flare that a log causes and back again. The
 * boost and the crackle volume are read at fixed frame counts after the one interaction, so the
 * steps must stay in order. The director probe records the hint, and the clip is checked last, on
 * its own.
 */
#include "props/hearth_fire.h"
#include "props/workshop_prop_fixture.h"
#include "wildlife_test_support.h"

#include <cmath>

using namespace godot;

TEST_F(WorkshopPropTest, TheHearthFlaresForALogAndCrackles) {
	Node3D *homestead = memnew(Node3D);
	homestead->set_name("Homestead");
	scene_root()->add_child(homestead);
	director = add_director_probe(scene_root());
	HearthFire *hearth = add_prop<HearthFire>("HearthFire", Vector3(), homestead);
	EXPECT_TRUE(hearth->get_flame_emitting());
	EXPECT_TRUE(hearth->get_steam_emitting());
	EXPECT_TRUE(hearth->crackle->is_playing());
	step(1);
	const float t = hearth->time;
	EXPECT_NEAR(hearth->get_light_energy(), 0.38f * (0.93f + 0.05f * std::sin(8.1f * t) + 0.02f * std::sin(21.3f * t + 1.1f)), 1e-5f);

	hearth->interact(Vector3());
	EXPECT_FLOAT_EQ(hearth->get_boost(), 1.3f);
	ASSERT_EQ(director->hints.size(), 1u);
	EXPECT_EQ(director->hints[0].first, String::utf8("添了根柴 · 屋里更暖了"));
	EXPECT_FLOAT_EQ(director->hints[0].second, 2.8f);
	EXPECT_FLOAT_EQ(hearth->crackle->get_volume_db(), -7.0f);
	step(39);
	// The boost falls by 1 a second: 39 frames take 0.65 off 1.3, and 79 frames would take 1.32,
	// so it stops at zero.
	EXPECT_NEAR(hearth->get_boost(), 0.65f, 1e-4f);
	EXPECT_EQ(hearth->flame->get_scale().x, hearth->flame->get_scale().z);
	step(40);
	EXPECT_EQ(hearth->get_boost(), 0.0f);
	step(120);
	EXPECT_NEAR(hearth->crackle->get_volume_db(), -17.0f, 0.05f);

	const Ref<AudioStreamWAV> crackle = HearthFire::make_crackle();
	ASSERT_EQ(clip_length(crackle), 48510);
	EXPECT_EQ(crackle->get_loop_mode(), AudioStreamWAV::LOOP_FORWARD);
	EXPECT_EQ(clip_sample_at(crackle, 0), 0);
	// Two separate calls must give identical bytes, so the clip may not depend on changing random
	// state.
	EXPECT_EQ(HearthFire::make_crackle()->get_data(), crackle->get_data());
}
