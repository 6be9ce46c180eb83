/*
 * Checks the sway of three props against a reference formula computed in the test. A table row
 * gives the class, its swinging node and its constants, and one loop drives them all. The loop
 * first compares exact values after four uneven frames, then runs a long stretch that tests only
 * the bound.
 */
#include "props/hanging_baskets.h"
#include "props/path_trinkets.h"
#include "props/plant_stand.h"
#include "props/quiet_decor_fixture.h"

#include <godot_cpp/core/class_db.hpp>

#include <cmath>

using namespace godot;

// Gives the three classes' advance methods one plain function type, so the table can hold them.
// The cast result is used unchecked, so a row's class name and template argument must agree.
template <class T>
void advance_as(Node3D *p_prop, float p_delta) {
	Object::cast_to<T>(p_prop)->advance(p_delta);
}

// One table for the three props whose sway is a sum of two sines, read after frames of uneven length. Each
// row names the node that swings and how its rotation follows the sway s: k·s + offset.
TEST_F(QuietDecorTest, SwaysFollowTheirTwoSinesAndStayInBounds) {
	EXPECT_EQ(add_typed<HangingBaskets>("HangingBaskets")->get_sway(), 0.0f);
	EXPECT_EQ(add_typed<PathTrinkets>("PathTrinkets")->get_sway(), 0.0f);
	PlantStand *stand = add_typed<PlantStand>("PlantStand");
	EXPECT_EQ(stand->get_sway(), 0.0f);
	EXPECT_TRUE(stand->vine->get_rotation().is_zero_approx());

	const struct {
		const char *cls;
		void (*advance)(Node3D *, float);
		const char *swinger;
		float a1, w1, a2, w2;
		// The sum of both amplitudes, the most the two sines can reach together: 0.12 + 0.03 =
		// 0.15 for PathTrinkets.
		float bound;
		Vector3 k;
		Vector3 offset;
	} table[] = {
		{ "HangingBaskets", &advance_as<HangingBaskets>, "Vine0", 0.07f, 1.1f, 0.02f, 2.3f, 0.09f, Vector3(0.5f, 0, 1), Vector3() },
		{ "HangingBaskets", &advance_as<HangingBaskets>, "Vine2", 0.07f, 1.1f, 0.02f, 2.3f, 0.09f, Vector3(0.5f, 0, 1), Vector3() },
		{ "PathTrinkets", &advance_as<PathTrinkets>, "Bell", 0.12f, 1.3f, 0.03f, 2.9f, 0.15f, Vector3(0.7f, 0, 1), Vector3() },
		{ "PathTrinkets", &advance_as<PathTrinkets>, "Feather", 0.12f, 1.3f, 0.03f, 2.9f, 0.15f, Vector3(0.3f, 0, 0.5f), Vector3(0.3f, 0.6f, 0) },
		{ "PlantStand", &advance_as<PlantStand>, "TrailingVine", 0.1f, 1.2f, 0.03f, 2.7f, 0.13f, Vector3(0.5f, 0, 1), Vector3() },
	};
	const float steps[] = { 0.4f, 0.9f, 1.3f, 2.6f };
	for (const auto &row : table) {
		SCOPED_TRACE(row.swinger);
		Node3D *prop = add_prop(row.cls, Vector3(0, 2, 0));
		// Engine frames must add no time of their own, or the prop's clock would drift from t.
		prop->set_process(false);
		Node3D *swinger = Object::cast_to<Node3D>(prop->get_node_or_null(NodePath(row.swinger)));
		ASSERT_NE(swinger, nullptr);
		float t = 0.0f;
		// The clock reads 0.4, 1.3, 2.6 and 5.2 s, which shows that sway depends on summed time
		// and not on frame length.
		for (float dt : steps) {
			t += dt;
			row.advance(prop, dt);
			const float s = float(prop->call("get_sway"));
			EXPECT_NEAR(s, row.a1 * std::sin(row.w1 * t) + row.a2 * std::sin(row.w2 * t), 1e-6f) << t;
			EXPECT_TRUE(near(swinger->get_rotation(), row.k * s + row.offset, 1e-6f)) << t;
		}
		for (int i = 0; i < 600; i++) {
			row.advance(prop, 0.05f);
			ASSERT_LE(std::fabs(float(prop->call("get_sway"))), row.bound) << i;
		}
	}
}
