#include "props/butterfly_garden.h"
#include "props/dew_webs.h"
#include "props/dragonfly_dips.h"
#include "props/firewood_stack.h"
#include "wildlife_test_support.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>

#include <cmath>

using namespace godot;

class MeadowLifeTest : public WildlifeTest {
protected:
	static float drop_scale(const DewWebs *p_webs, int p_web, int p_drop) {
		return p_webs->dew_meshes[p_web]->get_instance_transform(p_drop).basis.get_scale().x;
	}
};

TEST_F(MeadowLifeTest, DewBeadsAtDawnUnderTheRainsCapAndHeavyRainTakesTheWebsDown) {
	add_sky()->time_of_day = 0.30f;
	DewWebs *webs = add_named<DewWebs>("DewWebs");
	EXPECT_EQ(webs->get_web_count(), 3);
	step(121);
	EXPECT_FLOAT_EQ(webs->dew, 1.0f);
	EXPECT_EQ(webs->get_dew_visible(), 21);
	EXPECT_FLOAT_EQ(drop_scale(webs, 2, 6), 1.0f);
	EXPECT_TRUE(webs->dew_meshes[1]->get_instance_transform(3).origin.is_equal_approx(webs->drop_pos[1][3]));

	sky->rain_amount = 0.3f;
	step(120);
	EXPECT_NEAR(webs->dew, 0.7f, 1e-5f);
	EXPECT_NEAR(drop_scale(webs, 0, 0), 0.4f + 0.6f * 0.7f, 1e-5f);

	sky->rain_amount = 0.55f;
	step();
	EXPECT_FALSE(webs->get_webs_visible());
	EXPECT_FALSE(webs->webs[0]->is_visible());
	EXPECT_FALSE(webs->spider->is_visible());
	EXPECT_EQ(webs->get_dew_visible(), 0);
	EXPECT_FALSE(webs->get_spider_out());
	EXPECT_FLOAT_EQ(drop_scale(webs, 0, 0), 0.0f);
	sky->rain_amount = 0.54f;
	step();
	EXPECT_TRUE(webs->get_webs_visible());
	EXPECT_TRUE(webs->webs[2]->is_visible());

	// Outside the morning the target is 0, and the drops vanish once the dew is down to 0.08.
	const struct {
		float time_of_day;
		float target;
	} table[] = { { 0.22f, 0.0f }, { 0.38f, 0.0f }, { 0.5f, 0.0f }, { 0.30f, 1.0f }, { 0.26f, std::sin(static_cast<float>(Math_PI) * 0.25f) } };
	for (const auto &row : table) {
		EXPECT_NEAR(DewWebs::dew_target(row.time_of_day, 0.0f), row.target, 1e-5f) << row.time_of_day;
	}
	sky->rain_amount = 0.0f;
	sky->time_of_day = 0.5f;
	webs->dew = 0.095f;
	step();
	EXPECT_EQ(webs->get_dew_visible(), 21);
	webs->dew = 0.085f;
	step();
	EXPECT_EQ(webs->get_dew_visible(), 0);
}

TEST_F(MeadowLifeTest, TheSpiderRunsToTheRimOnlyWhileThePlayerIsCloserThanTwoPointTwoMetres) {
	DewWebs *webs = add_named<DewWebs>("DewWebs");
	step();
	// Without a player the spider sits out in the middle.
	EXPECT_TRUE(webs->get_spider_out());
	const Vector3 web0 = webs->webs[0]->get_global_position();
	add_player(web0 + Vector3(2.2f, 0, 0));
	step();
	EXPECT_TRUE(webs->get_spider_out());
	player->set_position(web0 + Vector3(0, 0, 2.19f));
	step(90);
	EXPECT_FALSE(webs->get_spider_out());
	EXPECT_NEAR(webs->spider->get_position().x, 0.27f, 1e-3f);
	EXPECT_NEAR(webs->spider->get_position().y, 0.24f, 1e-3f);
	EXPECT_NEAR(webs->spider->get_rotation().z, 0.3f, 0.051f);
	player->set_position(web0 + Vector3(5, 0, 0));
	step(90);
	EXPECT_TRUE(webs->get_spider_out());
	EXPECT_NEAR(webs->spider->get_position().x, 0.0f, 1e-3f);
}

TEST_F(MeadowLifeTest, EachWebIsEightSpokesThreeRingsAndSevenDropsInItsOwnPlane) {
	DewWebs *webs = add_named<DewWebs>("DewWebs");
	const float radii[] = { 0.34f, 0.27f, 0.24f };
	for (int w = 0; w < 3; w++) {
		Node3D *web = Object::cast_to<Node3D>(webs->get_node_or_null(NodePath(String("Web") + String::num_int64(w))));
		ASSERT_NE(web, nullptr) << w;
		ASSERT_EQ(web->get_child_count(), w == 0 ? 4 : 3) << w;
		const int counts[] = { 8, 3, 7 };
		for (int layer = 0; layer < 3; layer++) {
			MultiMeshInstance3D *node = Object::cast_to<MultiMeshInstance3D>(web->get_child(layer));
			ASSERT_NE(node, nullptr);
			EXPECT_EQ(node->get_multimesh()->get_instance_count(), counts[layer]);
			EXPECT_EQ(node->get_cast_shadows_setting(), GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
		}
		// Spoke 2 points straight up the web plane and reaches the rim.
		Ref<MultiMesh> spokes = Object::cast_to<MultiMeshInstance3D>(web->get_child(0))->get_multimesh();
		const Transform3D up = spokes->get_instance_transform(2);
		EXPECT_TRUE(up.xform(Vector3(0, 0.5f, 0)).is_equal_approx(Vector3(0, radii[w], 0))) << w;
		// The outer ring lies in the web plane with the web's radius.
		Ref<MultiMesh> rings = Object::cast_to<MultiMeshInstance3D>(web->get_child(1))->get_multimesh();
		const Transform3D outer = rings->get_instance_transform(2);
		EXPECT_TRUE(outer.xform(Vector3(1, 0, 0)).is_equal_approx(Vector3(radii[w], 0, 0))) << w;
		EXPECT_TRUE(outer.xform(Vector3(0, 0, 1)).is_equal_approx(Vector3(0, -radii[w], 0))) << w;
	}
	EXPECT_EQ(webs->spider->get_parent(), webs->webs[0]);
	EXPECT_EQ(webs->spider->get_child_count(), 10);
	// Drop 0 of web 1: r = (0.25 + 0.35·1)·R at φ = 0.7.
	EXPECT_TRUE(webs->drop_pos[1][0].is_equal_approx(Vector3(0.6f * 0.27f * std::cos(0.7f), 0.6f * 0.27f * std::sin(0.7f), 0.006f)));
}

TEST_F(MeadowLifeTest, DragonfliesStayInForTheEdgesOfTheirFineDayWindow) {
	add_sky();
	DragonflyDips *flies = add_named<DragonflyDips>("DragonflyDips");
	const struct {
		float time_of_day;
		float rain;
		float snow;
		int visible;
	} table[] = {
		{ 0.29f, 0, 0, 0 },
		{ 0.7f, 0, 0, 0 },
		{ 0.5f, 0.3f, 0, 0 },
		{ 0.5f, 0, 0.3f, 0 },
		{ 0.2901f, 0.29f, 0.29f, 3 },
		{ 0.6999f, 0, 0, 3 },
	};
	for (const auto &row : table) {
		SCOPED_TRACE(testing::Message() << row.time_of_day << " rain " << row.rain << " snow " << row.snow);
		sky->time_of_day = row.time_of_day;
		sky->rain_amount = row.rain;
		sky->snow_amount = row.snow;
		step();
		EXPECT_EQ(flies->get_visible_count(), row.visible);
		EXPECT_EQ(flies->dragonflies[1]->is_visible(), row.visible == 3);
	}
}

// Each dip is counted once, at its first frame, whatever the frame rate.
TEST_F(MeadowLifeTest, DipsGrowByExactlyThreeEveryFourSecondsAtAnyFrameRate) {
	for (const int fps : { 30, 60, 144 }) {
		SCOPED_TRACE(fps);
		DragonflyDips *flies = add_named<DragonflyDips>("DragonflyDips");
		const double dt = 1.0 / fps;
		step(1, dt);
		// Dragonflies 0 and 1 start inside their dips and count them at once.
		EXPECT_EQ(flies->get_dips(), 2);
		step(2 * fps - 1, dt);
		int last = flies->get_dips();
		for (int period = 0; period < 5; period++) {
			step(4 * fps, dt);
			EXPECT_EQ(flies->get_dips() - last, 3) << period;
			last = flies->get_dips();
		}
		flies->queue_free();
		step(1, dt);
	}
}

TEST_F(MeadowLifeTest, ADipTouchesTheWaterAndItsRippleSpreadsThenHides) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	DragonflyDips *flies = add_named<DragonflyDips>("DragonflyDips");
	step();
	const float water = terrain->water_level;
	EXPECT_NEAR(flies->dragonflies[0]->get_position().y, water + 0.02f, 1e-5f);
	EXPECT_TRUE(flies->ripples[0]->is_visible());
	EXPECT_NEAR(flies->ripples[0]->get_scale().x, 0.35f + 1.1f * 1.4f / 60.0f, 1e-4f);
	EXPECT_NEAR(flies->ripples[0]->get_position().y, water + 0.015f, 1e-5f);
	// Dragonfly 0 circles at 1.6 m.
	const Vector3 at = flies->dragonflies[0]->get_position();
	EXPECT_NEAR(Vector2(at.x, at.z).length(), 1.6f, 1e-4f);
	// 0.25 s of dip, then about 0.7 s of spreading up to 1.45, then hidden.
	step(15);
	float widest = 0.0f;
	for (int i = 0; i < 50; i++) {
		step();
		if (flies->ripples[0]->is_visible()) {
			widest = std::fmax(widest, flies->ripples[0]->get_scale().x);
		}
		EXPECT_GT(flies->dragonflies[0]->get_position().y, water + 0.3f);
	}
	EXPECT_NEAR(widest, 1.45f, 1e-4f);
	EXPECT_FALSE(flies->ripples[0]->is_visible());

	// Going in mid-ripple, the ring spreads on where it lies and then hides; it does not hang frozen.
	add_sky();
	step(4 * 60 - 66 + 20);
	ASSERT_TRUE(flies->ripples[0]->is_visible());
	const Vector3 left_at = flies->ripples[0]->get_position();
	const float scale_then = flies->ripples[0]->get_scale().x;
	sky->rain_amount = 0.5f;
	step(5);
	EXPECT_EQ(flies->get_visible_count(), 0);
	EXPECT_GT(flies->ripples[0]->get_scale().x, scale_then);
	EXPECT_EQ(flies->ripples[0]->get_position(), left_at);
	step(45);
	EXPECT_FALSE(flies->ripples[0]->is_visible());
}

TEST_F(MeadowLifeTest, ButterflyZeroLandsOnItsSpotRestsAndFliesOffUnlessSomeoneIsNear) {
	ButterflyGarden *garden = add_named<ButterflyGarden>("ButterflyGarden", Vector3(4, 0, -3));
	ASSERT_EQ(garden->get_child_count(), 3);
	EXPECT_TRUE(garden->butterflies[2]->get_position().is_equal_approx(Vector3(0.4f, 0.8f, 0.2f)));
	int landed_at = -1;
	for (int frame = 1; frame <= 600 && landed_at < 0; frame++) {
		step();
		EXPECT_EQ(garden->get_visible_count(), 3);
		if (garden->landed[0]) {
			landed_at = frame;
		}
	}
	ASSERT_GT(landed_at, 0);
	EXPECT_GT(landed_at, 132);
	EXPECT_EQ(garden->get_landed_count() >= 1, true);
	// It settles onto the spot and rests there 2.5 s, wings folded back.
	step(140);
	EXPECT_TRUE(garden->landed[0]);
	EXPECT_LT(garden->flight_pos[0].distance_to(Vector3(0.45f, 0.48f, 0)), 1e-3f);
	EXPECT_FLOAT_EQ(garden->butterfly_wings[0][0]->get_rotation().y, -1.2f);
	step(11);
	EXPECT_FALSE(garden->landed[0]);

	// Someone standing by the spots keeps all three up.
	add_player(garden->get_global_position() + Vector3(0, 0.6f, 0));
	for (int i = 0; i < 900; i++) {
		step();
		EXPECT_EQ(garden->get_landed_count(), 0);
	}
	EXPECT_EQ(garden->get_count(), 3);
}

TEST_F(MeadowLifeTest, TheWoodpileIsOneDrawOfTwentyFourLogsAndWearsSnowOnlyAboveThePointThreeFive) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	FirewoodStack *stack = add_named<FirewoodStack>("FirewoodStack", Vector3(25.2f, 2.0f, -7.2f));
	EXPECT_FLOAT_EQ(stack->get_global_position().y, terrain->height_at(25.2f, -7.2f));
	EXPECT_EQ(stack->get_log_count(), 24);
	EXPECT_TRUE(stack->is_axe_embedded());
	MultiMeshInstance3D *logs = Object::cast_to<MultiMeshInstance3D>(stack->get_node_or_null(NodePath("Logs")));
	ASSERT_NE(logs, nullptr);
	EXPECT_TRUE(logs->get_material_override().is_valid());
	Ref<MultiMesh> multi = logs->get_multimesh();
	ASSERT_EQ(multi->get_instance_count(), 24);
	EXPECT_TRUE(multi->get_instance_transform(0).origin.is_equal_approx(Vector3(-0.42f, 0.065f, 0)));
	EXPECT_NEAR(multi->get_instance_transform(15).origin.x, 0.475f, 1e-6f);
	EXPECT_NEAR(multi->get_instance_transform(23).origin.y, 0.295f, 1e-6f);
	// Every log lies along z.
	EXPECT_TRUE(multi->get_instance_transform(9).basis.xform(Vector3(0, 1, 0)).is_equal_approx(Vector3(0, 0, 1)));

	step();
	EXPECT_FALSE(stack->is_snow_covered());
	add_sky();
	const struct {
		float snow;
		bool covered;
	} table[] = { { 0.35f, false }, { 0.3501f, true }, { 1.0f, true }, { 0.35f, false }, { 0.0f, false } };
	for (const auto &row : table) {
		sky->snow_amount = row.snow;
		step();
		EXPECT_EQ(stack->is_snow_covered(), row.covered) << row.snow;
		EXPECT_EQ(stack->snow_cap->is_visible(), row.covered) << row.snow;
	}
}

TEST_F(MeadowLifeTest, InTheEditorNoneOfTheFourBuildsOrProcesses) {
	standin::set_editor_hint(true);
	Node3D *props[] = { add_named<DewWebs>("DewWebs"), add_named<DragonflyDips>("DragonflyDips"), add_named<ButterflyGarden>("ButterflyGarden"), add_named<FirewoodStack>("FirewoodStack") };
	standin::set_editor_hint(false);
	for (Node3D *prop : props) {
		EXPECT_EQ(prop->get_child_count(), 0);
		EXPECT_FALSE(prop->is_processing());
	}
}

// The main scene stands these on the ground and the dragonflies over open water at y 0, where their
// heights in the node's frame are heights in the world.
TEST_F(MeadowLifeTest, TheMainSceneStandsThemOnTheGroundAndTheDragonfliesOverTheHomeLake) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	const struct {
		const char *name;
		ScenePlacement placement;
		float lift;
	} grounded[] = {
		{ "ButterflyGarden", main_scene_placement<ButterflyGarden>("ButterflyGarden"), 0.0f },
		{ "DewWebs", main_scene_placement<DewWebs>("DewWebs"), 0.0f },
		{ "FirewoodStack", main_scene_placement<FirewoodStack>("FirewoodStack"), 0.0f },
	};
	for (const auto &row : grounded) {
		SCOPED_TRACE(row.name);
		ASSERT_TRUE(row.placement.found);
		const Vector3 p = row.placement.position;
		EXPECT_NEAR(p.y, terrain->height_at(p.x, p.z) + row.lift, 0.005f);
		EXPECT_GT(p.y, terrain->water_level + 0.1f);
	}
	const ScenePlacement flies = main_scene_placement<DragonflyDips>("DragonflyDips");
	ASSERT_TRUE(flies.found);
	EXPECT_FLOAT_EQ(flies.position.y, 0.0f);
	// Every circle, out to 2.4 m and a ripple's width beyond, lies over water at least a metre deep.
	for (int k = 0; k < 16; k++) {
		const float a = static_cast<float>(Math_TAU) * k / 16.0f;
		const float x = flies.position.x + 3.0f * std::cos(a);
		const float z = flies.position.z + 3.0f * std::sin(a);
		EXPECT_LT(terrain->height_at(x, z), terrain->water_level - 1.0f) << k;
	}
}
