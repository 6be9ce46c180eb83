/*
 * Checks three spider webs whose dew follows the morning and the rain, and the spider that lives
 * on the first of them. A target worked out from the hour and the rain pulls the dew level towards
 * it over many frames, and the level sets the size and visibility of the drops. Heavy rain
 * overrides this and hides webs, drops and spider at once. The spider reacts only to the player's
 * distance in the second test, and the last test checks the geometry in each web's own plane.
 */
#include "props/dew_webs.h"
#include "props/meadow_life_fixture.h"

#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>

#include <cmath>

using namespace godot;

TEST_F(MeadowLifeTest, DewBeadsAtDawnUnderTheRainsCapAndHeavyRainTakesTheWebsDown) {
	add_sky()->time_of_day = 0.30f;
	DewWebs *webs = add_named<DewWebs>("DewWebs");
	EXPECT_EQ(webs->get_web_count(), 3);
	// Just over two seconds are enough to bring the dew to its full level at the peak of the
	// morning.
	step(121);
	EXPECT_FLOAT_EQ(webs->dew, 1.0f);
	// 21 is three webs of seven drops.
	EXPECT_EQ(webs->get_dew_visible(), 21);
	EXPECT_FLOAT_EQ(drop_scale(webs, 2, 6), 1.0f);
	EXPECT_TRUE(webs->dew_meshes[1]->get_instance_transform(3).origin.is_equal_approx(webs->drop_pos[1][3]));

	sky->rain_amount = 0.3f;
	step(120);
	EXPECT_NEAR(webs->dew, 0.7f, 1e-5f);
	// Rain of 0.3 leaves at most 0.7 of the dew, and a drop is then 0.4 + 0.6 * 0.7 = 0.82 of full
	// size.
	EXPECT_NEAR(drop_scale(webs, 0, 0), 0.4f + 0.6f * 0.7f, 1e-5f);

	// The limit is inclusive: 0.55 takes the webs down within one frame, and 0.54 brings them back
	// just as quickly.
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
		// The target is a half sine from 0.22 to 0.38 with its peak at 0.30. For 0.26 the phase is
		// 0.04 / 0.16 = 0.25, so the target is sin(0.25 pi), about 0.707.
		EXPECT_NEAR(DewWebs::dew_target(row.time_of_day, 0.0f), row.target, 1e-5f) << row.time_of_day;
	}
	sky->rain_amount = 0.0f;
	sky->time_of_day = 0.5f;
	// The level is placed by hand just above the limit because a step lowers it before the drops
	// are judged: 0.095 is still above 0.08 after one frame, 0.085 no longer is.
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
	// Exactly 2.2 m doesn't scare the spider; 2.19 m does. Distances are measured from web 0,
	// where it lives.
	add_player(web0 + Vector3(2.2f, 0, 0));
	step();
	EXPECT_TRUE(webs->get_spider_out());
	player->set_position(web0 + Vector3(0, 0, 2.19f));
	// The spider runs, it doesn't jump, so a second and a half is given for it to arrive before
	// its position is checked.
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
		// Web 0 has a fourth child, the spider; the first three are spokes, rings and drops in
		// that order.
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
		// A spoke has unit length along local y, so its tip is at 0.5. Eight spokes are 45 degrees
		// apart, which makes number 2 vertical.
		EXPECT_TRUE(up.xform(Vector3(0, 0.5f, 0)).is_equal_approx(Vector3(0, radii[w], 0))) << w;
		// The outer ring lies in the web plane with the web's radius.
		Ref<MultiMesh> rings = Object::cast_to<MultiMeshInstance3D>(web->get_child(1))->get_multimesh();
		const Transform3D outer = rings->get_instance_transform(2);
		// Ring 2 is the outermost. Its mesh lies flat in x and z, and a quarter turn about x
		// stands it up, so local z ends up along -y.
		EXPECT_TRUE(outer.xform(Vector3(1, 0, 0)).is_equal_approx(Vector3(radii[w], 0, 0))) << w;
		EXPECT_TRUE(outer.xform(Vector3(0, 0, 1)).is_equal_approx(Vector3(0, -radii[w], 0))) << w;
	}
	EXPECT_EQ(webs->spider->get_parent(), webs->webs[0]);
	EXPECT_EQ(webs->spider->get_child_count(), 10);
	// Drop 0 of web 1: r = (0.25 + 0.35·1)·R at φ = 0.7.
	EXPECT_TRUE(webs->drop_pos[1][0].is_equal_approx(Vector3(0.6f * 0.27f * std::cos(0.7f), 0.6f * 0.27f * std::sin(0.7f), 0.006f)));
}
