/*
 * Checks the string of porch lights: where the wire and bulbs hang, and when they glow. The
 * resting places come from static functions and are checked before a node exists; the glow is then
 * tested under a sky whose time is set by hand. The lights are lit only when the switch is on and
 * it is dark, so the test tries night and day with the switch on, then night with it off.
 */
#include "props/porch_lights.h"
#include "props/usable_prop_fixture.h"

#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>

#include <cmath>

using namespace godot;

TEST_F(UsablePropTest, PorchLightsHangOnTheirWireAndGlowOnlyWhenSwitchedOnInTheDark) {
	struct Rest {
		int bulb;
		Vector3 at;
	};
	const Rest rests[] = { { 0, Vector3(-2.25f, -0.1184f, 0) }, { 7, Vector3(-0.15f, -0.2198f, 0) }, { 15, Vector3(2.25f, -0.1184f, 0) } };
	for (const Rest &r : rests) {
		// Bulbs lie 0.3 m apart from x = -2.25, so bulb 7 is at -2.25 + 2.1 = -0.15.
		EXPECT_LT((PorchLights::bulb_rest_position(r.bulb) - r.at).length(), 1e-4f) << r.bulb;
	}
	EXPECT_NEAR(PorchLights::wire_point(4).y, -0.14f, 1e-6f);
	// Point 8 is back at height 0 after the 0.14 m sag at point 4, so the first span is eight
	// pieces long.
	EXPECT_EQ(PorchLights::wire_point(8), Vector3(-0.78f, 0, 0));
	EXPECT_NEAR(PorchLights::wire_point(24).x, 2.35f, 1e-6f);

	add_director();
	add_sky();
	PorchLights *string = add_prop<PorchLights>("PorchLights", Vector3(1, 2.4f, 1));
	EXPECT_TRUE(string->get_interact_pos().is_equal_approx(Vector3(1, 1.4f, 1)));
	EXPECT_EQ(string->get_bulb_count(), 16);
	// Each wire piece spans exactly from one point to the next.
	MultiMeshInstance3D *wire = Object::cast_to<MultiMeshInstance3D>(string->get_node_or_null(NodePath("Wire")));
	ASSERT_NE(wire, nullptr);
	for (int k = 0; k < 24; k++) {
		// A piece's ends are at local y = 0.5 and -0.5, so hitting both points checks its length,
		// turn and position at once.
		const Transform3D piece = wire->get_multimesh()->get_instance_transform(k);
		EXPECT_TRUE((piece.xform(Vector3(0, 0.5f, 0)) - PorchLights::wire_point(k + 1)).length() < 1e-5f) << k;
		EXPECT_TRUE((piece.xform(Vector3(0, -0.5f, 0)) - PorchLights::wire_point(k)).length() < 1e-5f) << k;
	}

	struct Case {
		float time;
		bool lit;
	};
	// Both limits count as day: 0.26 and 0.74 stay dark, and a step of 0.0001 outside them is lit.
	const Case cases[] = { { 0.26f, false }, { 0.74f, false }, { 0.2599f, true }, { 0.7401f, true }, { 0.5f, false } };
	for (const Case &c : cases) {
		sky->time_of_day = c.time;
		frames(1);
		EXPECT_EQ(string->is_lit(), c.lit) << c.time;
		EXPECT_EQ(string->lights[0]->is_visible(), c.lit);
		EXPECT_FLOAT_EQ(string->bulb_material->get_emission_energy_multiplier(), c.lit ? 2.4f : 0.06f);
	}

	sky->time_of_day = 0.9f;
	frames(7);
	bool twinkled = false;
	for (int i = 0; i < 16; i++) {
		twinkled = twinkled || std::fabs(string->bulb_multimesh->get_instance_transform(i).basis.get_column(0).x - 1.0f) > 1e-3f;
	}
	EXPECT_TRUE(twinkled);
	string->call("interact", Vector3());
	EXPECT_EQ(last_hint(), String::utf8("小灯串歇下了 · 只剩瓦檐的风"));
	EXPECT_FLOAT_EQ(last_seconds(), 2.6f);
	EXPECT_EQ(String(string->call("get_prompt")), String::utf8("按 E 点亮小灯串"));
	frames(1);
	EXPECT_FALSE(string->is_lit());
	EXPECT_FALSE(string->lights[1]->is_visible());
	for (int i = 0; i < 16; i++) {
		const Transform3D bulb = string->bulb_multimesh->get_instance_transform(i);
		// Unlit bulbs drop the twinkle, so the basis is exactly the identity and only a 12 mm sway
		// along x is left.
		EXPECT_EQ(bulb.basis, Basis()) << i;
		EXPECT_NEAR(bulb.origin.x, string->bulb_rest[i].x + 0.012f * std::sin(1.1f * string->anim_time + 0.4f * static_cast<float>(i)), 1e-6f);
		EXPECT_EQ(bulb.origin.y, string->bulb_rest[i].y);
	}

	// Switched on in daylight, the hint and the prompt change, yet the lights stay off.
	sky->time_of_day = 0.5f;
	string->call("interact", Vector3());
	EXPECT_EQ(last_hint(), String::utf8("门廊的小灯串亮了 · 一串暖黄"));
	EXPECT_EQ(String(string->call("get_prompt")), String::utf8("按 E 关掉小灯串"));
	frames(1);
	EXPECT_FALSE(string->is_lit());
}
