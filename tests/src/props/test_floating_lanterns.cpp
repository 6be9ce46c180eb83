/*
 * Checks six floating lanterns: their seeded layout, their shift away from shallow water, their
 * drift, and their glow by time of day and rain. add_lanterns puts a new set in the scene, and the
 * tests add the terrain or sky before calling it. Expected poses are recomputed from each
 * lantern's stored draws and the shared `time`, so they follow the lanterns' own clock.
 */
#include "props/floating_lanterns.h"
#include "wildlife_test_support.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/omni_light3d.hpp>

#include <cmath>

using namespace godot;

class FloatingLanternsTest : public WildlifeTest {
protected:
	FloatingLanterns *lanterns = nullptr;

	FloatingLanterns *add_lanterns() {
		lanterns = memnew(FloatingLanterns);
		lanterns->set_name("FloatingLanterns");
		// The parent stands away from the origin so that world and local coordinates differ: a
		// lantern placed at its anchor in local space would be 30 m and 40 m off.
		lanterns->set_position(Vector3(30, 2, 40));
		scene_root()->add_child(lanterns);
		return lanterns;
	}
};

TEST_F(FloatingLanternsTest, TheFixedSeedLaysOutTheSameSixLanternsAtTheWorldAnchors) {
	add_lanterns();
	ASSERT_EQ(lanterns->get_lantern_count(), 6);
	const struct {
		int index;
		// These values depend on the order of the random draws, so one draw added, dropped or
		// moved changes the ones after it. An angle of 0.74 is a draw of 74 times 0.01.
		float angle, radius, speed, phase;
	} drawn[] = { { 0, 0.74f, 0.539f, 0.1608f, 5.14f }, { 1, 0.91f, 0.593f, 0.164f, 0.24f } };
	for (const auto &d : drawn) {
		const FloatingLanterns::Lantern &lantern = lanterns->lanterns[d.index];
		EXPECT_NEAR(lantern.angle, d.angle, 1e-5f) << d.index;
		EXPECT_NEAR(lantern.radius, d.radius, 1e-5f) << d.index;
		EXPECT_NEAR(lantern.speed, d.speed, 1e-5f) << d.index;
		EXPECT_NEAR(lantern.phase, d.phase, 1e-5f) << d.index;
	}
	for (int i = 0; i < 6; i++) {
		const FloatingLanterns::Lantern &lantern = lanterns->lanterns[i];
		// Without a terrain nothing is moved and the water stays at its default.
		EXPECT_EQ(lantern.base, Vector3(FloatingLanterns::ANCHORS[i][0], -0.55f, FloatingLanterns::ANCHORS[i][1])) << i;
		ASSERT_NE(lantern.root, nullptr);
		EXPECT_EQ(lantern.root->get_name(), StringName(String("FloatingLantern") + String::num_int64(i)));
		EXPECT_EQ(lantern.root->get_parent(), lanterns);
		EXPECT_EQ(lantern.paper->get_name(), StringName("Paper"));
		EXPECT_EQ(lantern.light->get_name(), StringName("LanternLight"));
		EXPECT_EQ(lantern.root->get_child_count(), 5);
		EXPECT_FALSE(lantern.light->is_visible());
		EXPECT_FLOAT_EQ(lantern.light->get_param(Light3D::PARAM_RANGE), 3.2f);
		EXPECT_FLOAT_EQ(lantern.paper_material->get_emission_energy_multiplier(), 0.18f);
		EXPECT_TRUE(lanterns->get_lantern_pos(i).is_equal_approx(lantern.base)) << i;
	}
	// An index below zero or past the last lantern, 5, gives the zero vector, both directly and
	// through the bound method.
	for (int index : { -1, 6, 100 }) {
		EXPECT_EQ(lanterns->get_lantern_pos(index), Vector3()) << index;
		EXPECT_EQ(Vector3(lanterns->call("get_lantern_pos", index)), Vector3()) << index;
	}
}

TEST_F(FloatingLanternsTest, ShallowAnchorsMoveOnceAlongZAndTheLakeSetsTheWaterLine) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	// A low lake: only the last anchor, over its shallow north bay, is too shallow.
	terrain->water_level = -1.3f;
	add_lanterns();
	EXPECT_FLOAT_EQ(lanterns->water_level, -1.3f);
	int moved = 0;
	for (int i = 0; i < 6; i++) {
		const float x = FloatingLanterns::ANCHORS[i][0];
		const float z = FloatingLanterns::ANCHORS[i][1];
		// Depth is the water level less the ground height. Under 0.5 m the anchor moves 1.5 m
		// along +z, with no second look at the depth there, so the last one goes from z = -9.5 to
		// -8.
		const bool shallow = -1.3f - terrain->height_at(x, z) < 0.5f;
		moved += shallow ? 1 : 0;
		EXPECT_EQ(lanterns->lanterns[i].base, Vector3(x, -1.3f, shallow ? z + 1.5f : z)) << i;
	}
	// Exactly one shallow anchor means the loop above has covered both the moved and the unmoved
	// case.
	EXPECT_EQ(moved, 1);
	EXPECT_FLOAT_EQ(lanterns->lanterns[5].base.z, -8.0f);
}

TEST_F(FloatingLanternsTest, EachLanternDriftsBobsAndTurnsOnItsOwnLoop) {
	add_lanterns();
	step(90);
	const float t = lanterns->time;
	for (int i : { 0, 3, 5 }) {
		const FloatingLanterns::Lantern &lantern = lanterns->lanterns[i];
		// Along z the drift has 0.7 of the radius and runs at 0.8 of the angle, so the path is not
		// a plain ellipse. The height stays between -0.54 and -0.49, that is 0.025 either side of
		// 0.035 above the water.
		const Vector3 expected(lantern.base.x + lantern.radius * std::cos(lantern.angle), -0.55f + 0.035f + 0.025f * std::sin(lantern.phase + 1.4f * t), lantern.base.z + 0.7f * lantern.radius * std::sin(0.8f * lantern.angle));
		EXPECT_TRUE(lantern.root->get_global_position().is_equal_approx(expected)) << i;
		EXPECT_NEAR(lantern.root->get_rotation().x, 0.04f * std::sin(0.9f * t + lantern.phase), 1e-5f) << i;
		EXPECT_NEAR(lantern.root->get_rotation().z, 0.035f * std::sin(1.1f * t + lantern.phase), 1e-5f) << i;
	}
	// The drift angle grew by 1.5 s of its own speed.
	std::mt19937 reference(20270303u);
	// The start angle is drawn again from the same seed because the stored one has moved on. With
	// 0.74 and a speed of 0.1608, it should now be 0.74 + 0.2412 = 0.9812.
	const float first_angle = static_cast<float>(reference() % 628) * 0.01f;
	EXPECT_NEAR(lanterns->lanterns[0].angle, first_angle + 1.5f * lanterns->lanterns[0].speed, 1e-4f);
}

TEST_F(FloatingLanternsTest, TheLightsComeOnAfterDuskAndRainDimsThem) {
	add_sky();
	add_lanterns();
	float below = 0.0f;
	night_factor_edge(0.25f, 0.7f, 0.85f, &below);
	struct Case {
		float time, rain;
		int lit;
		float emission;
	};
	// Emission is 0.18 plus 1.7 times the glow. Full glow gives 1.88; full rain cuts the glow to
	// 0.45 and the emission to 0.945.
	const Case cases[] = {
		{ 0.5f, 0.0f, 0, 0.18f },
		{ below, 0.0f, 0, 0.18f },
		{ 0.0f, 0.0f, 6, 1.88f },
		{ 0.0f, 1.0f, 6, 0.45f * 1.7f + 0.18f },
	};
	for (const Case &c : cases) {
		sky->time_of_day = c.time;
		sky->rain_amount = c.rain;
		// One frame is enough because the glow takes its new value at once, with no easing.
		step(1);
		SCOPED_TRACE(std::to_string(c.time) + " rain " + std::to_string(c.rain));
		EXPECT_EQ(lanterns->get_lit_count(), c.lit);
		EXPECT_NEAR(lanterns->lanterns[2].paper_material->get_emission_energy_multiplier(), c.emission, 1e-5f);
		const float g = FloatingLanterns::glow_of(sky);
		const FloatingLanterns::Lantern &first = lanterns->lanterns[0];
		const float t = lanterns->time;
		// The reported energy is that of the first lantern, hence its phase here.
		const float flicker = 0.88f + 0.08f * std::sin(6.0f * t + first.phase) + 0.04f * std::sin(15.0f * t + first.phase);
		EXPECT_NEAR(lanterns->get_light_energy(), g * 0.3f * flicker, 1e-6f);
	}
	EXPECT_NEAR(FloatingLanterns::glow_of(sky), 0.45f, 1e-6f);
	sky->rain_amount = 0.0f;
	for (int k = 0; k < 30; k++) {
		step(1);
		// The two sines move the flicker at most 0.12 from 0.88, so at full glow the energy stays
		// between 0.228 and 0.3.
		EXPECT_GE(lanterns->get_light_energy(), 0.3f * 0.76f - 1e-6f);
		EXPECT_LE(lanterns->get_light_energy(), 0.3f + 1e-6f);
	}

	// Just past dusk the glow already warms the paper and sets the energy, yet the lights wait for 0.03.
	sky->time_of_day = night_factor_edge(0.26f, 0.7f, 0.85f);
	step(1);
	const float faint = FloatingLanterns::glow_of(sky);
	// These two asserts prove that the chosen time falls in the narrow band where there is some
	// glow but no light yet. Outside it the checks below would say nothing about the 0.03 limit.
	ASSERT_GT(faint, 0.0f);
	ASSERT_LE(faint, 0.03f);
	EXPECT_EQ(lanterns->get_lit_count(), 0);
	EXPECT_GT(lanterns->get_light_energy(), 0.0f);
	EXPECT_NEAR(lanterns->lanterns[0].paper_material->get_emission_energy_multiplier(), faint * 1.7f + 0.18f, 1e-6f);
}
