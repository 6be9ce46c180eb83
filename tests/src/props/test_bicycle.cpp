/*
 * Checks a bicycle prop whose bell can be rung, from its placement in the world to the samples of
 * its sound. The fixture puts one bicycle under the scene root; the tests then call it as a
 * player's interaction would, run frames of a chosen length and read its fields and child nodes.
 * Terrain and sky are separate nodes that a test adds when it needs them, and the director records
 * the hints that a ring sends. The last two tests need no live bicycle: one inspects the generated
 * clip, the other reads the main scene.
 */
#include "props/bicycle.h"
#include "scene_reach.h"
#include "wildlife_test_support.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>

#include <algorithm>
#include <cmath>
#include <random>

using namespace godot;

class BicycleTest : public WildlifeTest {
protected:
	Bicycle *bicycle = nullptr;

	// Position and rotation are set before add_child, so the bicycle already has them when it
	// enters the tree. From then on the scene root owns the node, and the fixture's pointer merely
	// refers to it.
	Bicycle *add_bicycle(const Vector3 &p_position, const Vector3 &p_rotation = Vector3()) {
		bicycle = memnew(Bicycle);
		bicycle->set_name("Bicycle");
		bicycle->set_position(p_position);
		bicycle->set_rotation(p_rotation);
		scene_root()->add_child(bicycle);
		return bicycle;
	}
};

TEST_F(BicycleTest, StandsOnTheGroundWithItsOwnLeanAndOffersTheBell) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	add_bicycle(Vector3(17.6f, 4.0f, 9.4f), Vector3(0.4f, 2.0f, -0.3f));
	// The height of 4 and the tilted rotation passed in are both replaced: the wheels sink 5 cm
	// into the terrain, and the lean is the bicycle's own.
	EXPECT_FLOAT_EQ(bicycle->get_global_position().y, terrain->height_at(17.6f, 9.4f) - 0.05f);
	EXPECT_TRUE(bicycle->get_rotation().is_equal_approx(Vector3(0, -0.9f, 0.16f)));
	EXPECT_TRUE(bicycle->is_in_group("interactables"));
	EXPECT_TRUE(bicycle->is_processing());

	EXPECT_EQ(String(bicycle->call("get_prompt")), String::utf8("按 E 拨一下车铃"));
	EXPECT_TRUE(Vector3(bicycle->call("get_interact_pos")).is_equal_approx(bicycle->get_global_position() + Vector3(0, 0.75f, 0)));
	EXPECT_FLOAT_EQ(float(bicycle->call("get_interact_distance")), 2.0f);
	EXPECT_FALSE(bool(bicycle->call("requires_line_of_sight")));

	ASSERT_NE(bicycle->bell, nullptr);
	EXPECT_EQ(bicycle->bell->get_name(), StringName("Bell"));
	EXPECT_EQ(bicycle->bell->get_position(), Vector3(0.38f, 0.88f, 0.1f));
	MultiMeshInstance3D *spokes = Object::cast_to<MultiMeshInstance3D>(bicycle->get_node_or_null(NodePath("Spokes")));
	ASSERT_NE(spokes, nullptr);
	ASSERT_EQ(spokes->get_multimesh()->get_instance_count(), 12);
	// Spoke 7 is the front wheel's second, turned a sixth of a turn about z.
	const Transform3D spoke = spokes->get_multimesh()->get_instance_transform(7);
	EXPECT_TRUE(spoke.origin.is_equal_approx(Vector3(0.55f, 0.355f, 0)));
	// Column 1 is the spoke's own y axis. Turned by a about z it becomes (-sin a, cos a, 0), so x
	// is about -0.866 here.
	EXPECT_NEAR(spoke.basis.get_column(1).x, -std::sin(1.0472f), 1e-5f);
	ASSERT_NE(bicycle->bell_player, nullptr);
	EXPECT_EQ(bicycle->bell_player->get_stream(), bicycle->bell_stream);
	EXPECT_FLOAT_EQ(bicycle->bell_player->get_unit_size(), 4.0f);
	EXPECT_FLOAT_EQ(bicycle->bell_player->get_max_distance(), 14.0f);
}

TEST_F(BicycleTest, ARingShakesTheBellForItsTimeAndSendsTheHint) {
	add_director();
	add_bicycle(Vector3(2, 0, 3));
	step();
	// The position passed in is some 67 m away and the bell rings all the same: interact leaves
	// reach to its caller.
	bicycle->call("interact", Vector3(50, 0, 50));
	EXPECT_EQ(int(bicycle->call("get_rings")), 1);
	EXPECT_TRUE(bool(bicycle->call("is_ringing")));
	EXPECT_TRUE(bicycle->bell_player->is_playing());
	ASSERT_EQ(director->hints.size(), 1u);
	EXPECT_EQ(director->hints[0].first, String::utf8("车铃叮的一声 · 车筐里的野花跟着晃"));
	EXPECT_FLOAT_EQ(director->hints[0].second, 2.6f);

	step(30, 0.02);
	EXPECT_TRUE(bicycle->is_ringing());
	// The expected angle uses the timer's present value, so rounding over the 30 steps cannot
	// upset it. With about 0.5 s left it is 0.25 * sin(21), roughly 0.21.
	EXPECT_NEAR(bicycle->bell->get_rotation().z, 0.25f * std::sin(42.0f * bicycle->ring_timer), 1e-4f);
	// A second ring half a second in restarts the whole shake and counts.
	step(25, 0.02);
	bicycle->interact(Vector3());
	EXPECT_EQ(bicycle->get_rings(), 2);
	EXPECT_FLOAT_EQ(bicycle->ring_timer, 1.1f);
	// Fifty frames use 1.0 s of the 1.1 s, leaving about 0.1 s. Six more take 0.12 s and overrun
	// it, so the timer has to stop at exactly 0 and the shake at exactly no angle, with the slow
	// sway about x left over.
	step(50, 0.02);
	EXPECT_TRUE(bicycle->is_ringing());
	step(6, 0.02);
	EXPECT_FALSE(bicycle->is_ringing());
	EXPECT_EQ(bicycle->ring_timer, 0.0f);
	EXPECT_EQ(bicycle->bell->get_rotation().z, 0.0f);
	EXPECT_NEAR(bicycle->bell->get_rotation().x, 0.03f * std::sin(2.0f * bicycle->time), 1e-5f);
}

TEST_F(BicycleTest, RingsWithoutADirectorAndCapsOnlyAboveTheSnowLimit) {
	add_bicycle(Vector3());
	bicycle->interact(Vector3());
	EXPECT_EQ(bicycle->get_rings(), 1);
	step();
	EXPECT_FALSE(bicycle->saddle_snow->is_visible());
	// The sky arrives after the bicycle has already run a frame, so the bicycle must find it later
	// than its own setup.
	add_sky();
	const struct {
		float snow;
		bool caps;
	} cases[] = { { 0.0f, false }, { 0.35f, false }, { 0.36f, true }, { 1.0f, true }, { 0.2f, false } };
	for (const auto &c : cases) {
		sky->snow_amount = c.snow;
		step();
		EXPECT_EQ(bicycle->saddle_snow->is_visible(), c.caps) << c.snow;
		EXPECT_EQ(bicycle->basket_snow->is_visible(), c.caps) << c.snow;
	}
}

TEST_F(BicycleTest, TheBellIsAShortChimeWithinItsLimit) {
	const Ref<AudioStreamWAV> clip = Bicycle::make_bell_clip();
	// 0.7 s at 22050 samples a second.
	ASSERT_EQ(clip_length(clip), 15435);
	EXPECT_EQ(clip->get_mix_rate(), 22050);
	EXPECT_FALSE(clip->is_stereo());
	EXPECT_EQ(clip->get_loop_mode(), AudioStreamWAV::LOOP_DISABLED);
	int peak = 0;
	for (int64_t i = 0; i < clip_length(clip); i++) {
		peak = std::max(peak, std::abs(int(clip_sample_at(clip, i))));
	}
	EXPECT_LE(peak, 15000);
	// The lower bound catches a clip that is nearly silent, which the upper limit alone would let
	// through.
	EXPECT_GT(peak, 3000);
	// Sample 2205 (0.1 s), from the formula in double precision: truncation toward zero.
	const double t = 0.1;
	const double e = std::exp(-9.0 * (t - 0.05));
	const double s = (0.6 * std::sin(14765.474 * t) + 0.3 * std::sin(19917.682 * t) + 0.15 * std::sin(29656.611 * t)) * std::exp(-5.5 * t) * (0.4 * e + 0.6) * 0.5;
	EXPECT_NEAR(clip_sample_at(clip, 2205), std::trunc(s * 15000.0), 2.0);
	EXPECT_EQ(clip_sample_at(clip, 0), 0);
}

TEST_F(BicycleTest, TheMainSceneParksItClearOfTheOtherUsableThings) {
	const ScenePlacement placed = main_scene_placement<Bicycle>("Bicycle");
	ASSERT_TRUE(placed.found);
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	EXPECT_NEAR(placed.position.y, terrain->height_at(placed.position.x, placed.position.z) - 0.05f, 0.01f);
	// In the yard by the cabin, whose walls stand 4.2 m by 3.6 m about the homestead's (12, 8); the yard's
	// ship parts keep the first metres round the walls to themselves.
	const float from_wall = std::max({ 7.8f - placed.position.x, placed.position.x - 16.2f, 0.0f }) + std::max({ 4.4f - placed.position.z, placed.position.z - 11.6f, 0.0f });
	// The distance adds the gaps along x and z and is 0 inside the walls, so this also rules out a
	// bicycle standing in the cabin. At (17.6, 9.4) it would be 17.6 - 16.2 = 1.4 along x plus 0
	// along z.
	EXPECT_GT(from_wall, 0.5f);
	EXPECT_LT(from_wall, 5.0f);
	// Comparing with an empty list, rather than testing a flag, makes a failure print the names of
	// the things that stand too close.
	EXPECT_EQ(usables_too_close("Bicycle"), std::vector<std::string>());
}
