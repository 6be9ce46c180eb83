/*
 * Checks a drying rack's placement on the terrain, its answer to rain and snow, and the swing of
 * its four fish. add_rack puts a new rack in the scene and keeps it in `rack`, which angle() then
 * reads, so a test has to add a rack before it asks for an angle. The weather and motion tests
 * change the sky or call interact, advance frames with step, and compare the nodes with formulas
 * worked out at the rack's own clock.
 */
#include "props/fish_drying_rack.h"
#include "wildlife_test_support.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/mesh_instance3d.hpp>

#include <cmath>

using namespace godot;

class FishDryingRackTest : public WildlifeTest {
protected:
	FishDryingRack *rack = nullptr;

	// The transform is set before add_child because the rack sets itself up on entering the tree:
	// the first test reads the grounded position with no frame in between. A second call
	// overwrites the pointer, so a caller that wants the old rack gone frees it first.
	FishDryingRack *add_rack(const Vector3 &p_position, const Vector3 &p_rotation = Vector3()) {
		rack = memnew(FishDryingRack);
		rack->set_name("FishDryingRack");
		rack->set_position(p_position);
		rack->set_rotation(p_rotation);
		scene_root()->add_child(rack);
		return rack;
	}
	float angle(int p_fish) const { return rack->fish[p_fish]->get_rotation().z; }
};

TEST_F(FishDryingRackTest, BuildsFourFishUnderAHiddenCoverAndGullYawedPointSixWhateverTheScene) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	add_rack(Vector3(-3, 5, -14), Vector3(0.3f, 2.0f, -0.2f));
	// The whole rotation passed in is discarded, pitch and roll included, and so is the height of
	// 5.
	EXPECT_TRUE(rack->get_rotation().is_equal_approx(Vector3(0, 0.6f, 0)));
	const float ground = terrain->height_at(-3, -14);
	EXPECT_FLOAT_EQ(rack->get_global_position().y, ground);
	EXPECT_TRUE(Vector3(rack->call("get_interact_pos")).is_equal_approx(Vector3(-3, ground + 1.25f, -14)));
	EXPECT_EQ(int(rack->call("get_fish_count")), 4);
	EXPECT_EQ(String(rack->call("get_prompt")), String::utf8("按 E 翻一翻鱼干"));
	for (int i = 0; i < 4; i++) {
		ASSERT_NE(rack->fish[i], nullptr);
		EXPECT_EQ(rack->fish[i], rack->get_node_or_null(NodePath(String("Fish") + String::num_int64(i))));
		// The fish hang 0.41 m apart, from x = -0.62 for fish 0 to x = 0.61 for fish 3.
		EXPECT_TRUE(rack->fish[i]->get_position().is_equal_approx(Vector3(0.41f * float(i) - 0.62f, 1.4f, 0.01f))) << i;
		EXPECT_EQ(rack->fish[i]->get_child_count(), 6) << i;
	}
	// The four fish share one body mesh and one fin mesh.
	const Ref<Mesh> body = Object::cast_to<MeshInstance3D>(rack->fish[0]->get_child(0))->get_mesh();
	EXPECT_EQ(Object::cast_to<MeshInstance3D>(rack->fish[3]->get_child(0))->get_mesh(), body);
	ASSERT_NE(rack->cover, nullptr);
	EXPECT_FALSE(rack->cover->is_visible());
	ASSERT_EQ(rack->gull, rack->get_node_or_null(NodePath("Gull")));
	EXPECT_FALSE(rack->is_gull_visible());
}

TEST_F(FishDryingRackTest, TheCoverFollowsTheRainAndTheGullFairWeather) {
	add_rack(Vector3());
	step(3);
	EXPECT_FALSE(rack->is_covered());
	EXPECT_FALSE(bool(rack->call("is_gull_visible")));

	add_sky();
	// The rows straddle the limits. The cover needs rain above 0.3, and snow has no say in it. The
	// gull needs rain below 0.5 and snow below 0.3, so at 0.4999 and 0.2999 both are out together.
	const struct {
		float rain, snow;
		bool covered, gull;
	} cases[] = {
		{ 0.0f, 0.0f, false, true },
		{ 0.3f, 0.0f, false, true },
		{ 0.3001f, 0.0f, true, true },
		{ 0.4999f, 0.2999f, true, true },
		{ 0.5f, 0.0f, true, false },
		{ 0.0f, 0.3f, false, false },
		{ 1.0f, 1.0f, true, false },
	};
	for (const auto &c : cases) {
		sky->rain_amount = c.rain;
		sky->snow_amount = c.snow;
		step(1);
		EXPECT_EQ(bool(rack->call("is_covered")), c.covered) << c.rain << " " << c.snow;
		EXPECT_EQ(rack->cover->is_visible(), c.covered) << c.rain << " " << c.snow;
		EXPECT_EQ(rack->is_gull_visible(), c.gull) << c.rain << " " << c.snow;
	}

	// Circling 1.4 m out, about 2.6 m up, rolling as it goes.
	sky->rain_amount = 0.0f;
	sky->snow_amount = 0.0f;
	for (int k = 0; k < 5; k++) {
		step(37);
		const float t = rack->clock;
		const float a = 0.55f * t;
		const Vector3 at = rack->gull->get_position();
		EXPECT_NEAR(Vector2(at.x, at.z).length(), 1.4f, 1e-5f);
		EXPECT_TRUE(at.is_equal_approx(Vector3(1.4f * std::cos(a), 2.6f + 0.15f * std::sin(1.7f * t), 1.4f * std::sin(a))));
		// A yaw of minus the orbit angle keeps the gull's local x axis pointing straight out from
		// the centre as it circles.
		EXPECT_TRUE(rack->gull->get_rotation().is_equal_approx(Vector3(0, -a, 0.18f * std::sin(6.0f * t))));
	}
}

// The fish angle once read back the angle written the frame before, so the sway piled up frame after
// frame and the fish swung to whole radians, the faster the higher the frame rate.
TEST_F(FishDryingRackTest, TheFishStayWithinTipAndSwayOverAMinuteAtAnyFrameRate) {
	for (const int fps : { 30, 60, 144 }) {
		add_rack(Vector3());
		const double dt = 1.0 / fps;
		float widest = 0.0f;
		for (int frame = 0; frame < 60 * fps; frame++) {
			// Flips come at 3 s and every 7 s after that, the last at 59 s. Scaling by fps keeps
			// those moments the same at each rate.
			if (frame % (7 * fps) == 3 * fps) {
				rack->interact(Vector3());
			}
			step(1, dt);
			for (int i = 0; i < 4; i++) {
				widest = std::max(widest, std::fabs(angle(i)));
				// The bound is the 0.35 tip plus 0.06 for the sway. The assert is fatal, so a
				// growing angle stops the test at the first frame that breaks it.
				ASSERT_LE(std::fabs(angle(i)), 0.41f) << fps << " fps, frame " << frame << ", fish " << i;
			}
		}
		EXPECT_GT(widest, 0.34f) << fps;
		// Long after the last flip each fish swings exactly with the wind.
		step(fps, dt);
		for (int i = 0; i < 4; i++) {
			EXPECT_FLOAT_EQ(angle(i), FishDryingRack::sway_angle(i, rack->clock)) << fps << " fps, fish " << i;
		}
		// queue_free takes effect at the end of a frame, so one step removes this rack before the
		// next rate adds another of the same name.
		rack->queue_free();
		step(1);
	}
}

TEST_F(FishDryingRackTest, AFlipTipsEveryFishByPointThreeFiveAndTheyReturnAtPointNineASecond) {
	add_director();
	add_rack(Vector3());
	step(30);
	rack->call("interact", Vector3(1, 0, 1));
	for (int i = 0; i < 4; i++) {
		// No frame has run since the press, so interact itself has to turn the fish, with no sway
		// in the angle yet.
		EXPECT_FLOAT_EQ(angle(i), 0.35f) << i;
	}
	ASSERT_EQ(director->hints.size(), 1u);
	EXPECT_EQ(director->hints[0].first, String::utf8("把鱼干翻了个面 · 湖风一吹，腥香里带点松木味"));
	EXPECT_FLOAT_EQ(director->hints[0].second, 2.8f);

	step(12);
	for (int i = 0; i < 4; i++) {
		EXPECT_NEAR(angle(i), 0.35f - 12.0f * 0.9f / 60.0f + FishDryingRack::sway_angle(i, rack->clock), 1e-5f) << i;
	}
	// A second press while they swing back tips them again from the start.
	rack->interact(Vector3());
	// The offset restarts at 0.35. Adding to the 0.17 still left would give 0.52.
	EXPECT_FLOAT_EQ(rack->flip_offset[2], 0.35f);
	EXPECT_EQ(int(rack->call("get_flips")), 2);
	EXPECT_EQ(director->hints.size(), 2u);
	// 0.35 rad at 0.9 rad/s: back to the plain sway within 0.39 s.
	step(24);
	// In 24 frames the offset could fall by 0.36, more than the 0.35 it had, so it has to stop at
	// zero and not swing past.
	for (int i = 0; i < 4; i++) {
		EXPECT_FLOAT_EQ(angle(i), FishDryingRack::sway_angle(i, rack->clock)) << i;
	}
}
