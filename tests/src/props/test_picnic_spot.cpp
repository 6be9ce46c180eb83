/*
 * Checks the picnic blanket's parts, then its motion under a sky whose rain, snow and time the
 * tests set by hand. The picnic takes up the weather as frames are stepped, so a test changes the
 * sky, steps, and only then looks at the breeze and the butterflies. Poses are worked out again
 * from the picnic's own clock and compared with the nodes.
 */
#include "props/picnic_spot.h"
#include "wildlife_test_support.h"

#include <godot_cpp/classes/standard_material3d.hpp>

#include <cmath>

using namespace godot;

class PicnicSpotTest : public WildlifeTest {
protected:
	// Set by add_picnic() and owned by the scene tree from then on; null before that.
	PicnicSpot *picnic = nullptr;

	PicnicSpot *add_picnic() {
		picnic = memnew(PicnicSpot);
		picnic->set_name("PicnicSpot");
		scene_root()->add_child(picnic);
		return picnic;
	}
};

TEST_F(PicnicSpotTest, SeventeenThingsOnACheckeredBlanket) {
	// Nothing is counted before the node enters the tree. This one never joins it, so the test
	// must free it itself.
	PicnicSpot *fresh = memnew(PicnicSpot);
	EXPECT_EQ(fresh->get_item_count(), 0);
	memdelete(fresh);
	add_picnic();
	EXPECT_EQ(picnic->get_item_count(), 17);
	ASSERT_EQ(picnic->get_node_or_null(NodePath("Basket"))->get_child_count(), 4);
	for (int i = 0; i < 2; i++) {
		EXPECT_EQ(picnic->napkins[i]->get_name(), StringName(String("Napkin") + String::num_int64(i)));
		EXPECT_EQ(picnic->butterflies[i]->get_name(), StringName(String("Butterfly") + String::num_int64(i)));
		EXPECT_EQ(picnic->wings[i][0]->get_position(), Vector3(0.045f, 0, 0));
		EXPECT_EQ(picnic->wings[i][1]->get_position(), Vector3(-0.045f, 0, 0));
		Ref<StandardMaterial3D> wing = picnic->wings[i][0]->get_mesh()->surface_get_material(0);
		EXPECT_EQ(wing->get_cull_mode(), BaseMaterial3D::CULL_DISABLED);
		EXPECT_EQ(wing->get_transparency(), BaseMaterial3D::TRANSPARENCY_ALPHA);
		// Each sheet has its own mesh.
		EXPECT_NE(picnic->wings[i][0]->get_mesh(), picnic->wings[i][1]->get_mesh());
	}
	// The checks alternate from a red corner.
	const Color red(0.74f, 0.26f, 0.22f);
	const Color cream(0.94f, 0.9f, 0.8f);
	// The checks come first among the children, in runs of three along z: n = 11 gives i = 3 and j
	// = 2, so the check lies at (0.6, 0.009, 0.4), and the odd sum 5 makes it cream.
	for (int n : { 0, 1, 4, 11 }) {
		const int i = n / 3;
		const int j = n % 3;
		MeshInstance3D *check = Object::cast_to<MeshInstance3D>(picnic->get_child(n));
		EXPECT_TRUE(check->get_position().is_equal_approx(Vector3(0.4f * i - 0.6f, 0.009f, 0.4f * j - 0.4f))) << n;
		Ref<ShaderMaterial> toon = check->get_mesh()->surface_get_material(0);
		EXPECT_EQ(Color(toon->get_shader_parameter("albedo")), (i + j) % 2 == 1 ? cream : red) << n;
	}
}

TEST_F(PicnicSpotTest, TheBreezeGrowsWithTheRainAndButterfliesKeepToFineDays) {
	add_sky();
	add_picnic();
	struct Case {
		float time, rain, snow, breeze;
		int butterflies;
	};
	const Case cases[] = {
		{ 0.5f, 0.0f, 0.0f, 0.07f, 2 },
		{ 0.5f, 1.0f, 0.0f, 0.12f, 0 },
		{ 0.5f, 0.2f, 0.0f, 0.08f, 2 },
		{ 0.5f, 0.3f, 0.0f, 0.085f, 0 },
		{ 0.28f, 0.0f, 0.0f, 0.07f, 0 },
		{ 0.2801f, 0.0f, 0.0f, 0.07f, 2 },
		{ 0.72f, 0.0f, 0.0f, 0.07f, 0 },
		{ 0.5f, 0.0f, 0.2f, 0.07f, 0 },
		{ 0.5f, 0.0f, 0.1999f, 0.07f, 2 },
	};
	// The breeze is 0.07 plus 0.05 times the rain, so rain 0.3 gives 0.085, and snow leaves it
	// alone. The butterflies need a time strictly between 0.28 and 0.72 and snow below 0.2; rain
	// of 0.2 still lets them out and 0.3 does not.
	for (const Case &c : cases) {
		sky->time_of_day = c.time;
		sky->rain_amount = c.rain;
		sky->snow_amount = c.snow;
		step(1);
		SCOPED_TRACE(std::to_string(c.time) + " " + std::to_string(c.rain) + " " + std::to_string(c.snow));
		EXPECT_NEAR(picnic->get_breeze_amp(), c.breeze, 1e-6f);
		EXPECT_EQ(picnic->get_butterflies_visible(), c.butterflies);
		EXPECT_EQ(picnic->butterflies[1]->is_visible(), c.butterflies == 2);
	}
	sky->time_of_day = 0.5f;
	sky->rain_amount = 0.0f;
	sky->snow_amount = 0.0f;
	step(1);
	const float t = picnic->time;
	const float a = 0.9f * t + 2.6f;
	EXPECT_TRUE(picnic->butterflies[1]->get_position().is_equal_approx(Vector3(0.55f + 0.55f * std::cos(a), 0.55f + 0.12f * std::sin(2.0f * t + 1.0f), 0.35f + 0.4f * std::sin(a))));
	// The two wings turn by opposite angles, up to 0.9 rad, so they open and close together.
	const float f = 0.9f * std::sin(12.0f * t + 1.2f);
	EXPECT_NEAR(picnic->wings[1][0]->get_rotation().y, f, 1e-5f);
	EXPECT_NEAR(picnic->wings[1][1]->get_rotation().y, -f, 1e-5f);
	// The wing's flap replaces its upright build turn.
	EXPECT_FLOAT_EQ(picnic->wings[1][0]->get_rotation().x, 0.0f);
	EXPECT_NEAR(picnic->napkins[1]->get_rotation().x, 0.07f * std::sin(2.1f * t + 1.0f), 1e-6f);
	EXPECT_NEAR(picnic->napkins[1]->get_rotation().z, 0.6f * 0.07f * std::sin(1.7f * t + 2.0f), 1e-6f);
}

TEST_F(PicnicSpotTest, ALostSkyKeepsTheLastBreezeAndLetsTheButterfliesOut) {
	add_sky()->rain_amount = 1.0f;
	add_picnic();
	step(1);
	EXPECT_EQ(picnic->get_butterflies_visible(), 0);
	// queue_free() deletes at the end of a frame, so the first step may still see the sky; the
	// second runs without it.
	sky->queue_free();
	step(2);
	EXPECT_EQ(picnic->get_butterflies_visible(), 2);
	EXPECT_NEAR(picnic->get_breeze_amp(), 0.12f, 1e-6f);
}
