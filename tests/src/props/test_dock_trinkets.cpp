/*
 * Checks that the lamps of CampGear and DockTrinkets follow the sky's time_of_day and that the
 * flame mesh is shown exactly when the lamp is on. The tests build a small scene through the
 * fixture, write a time into the sky and call step, because lamp and flame are updated by a
 * running frame and not by the write. Without a sky the dock lamp counts as off, yet its flicker
 * clock keeps running.
 */
#include "props/camp_gear.h"
#include "props/decor_pattern_fixture.h"
#include "props/dock_trinkets.h"

#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/core/math.hpp>

using namespace godot;

// The two lamp sets share the rule: on strictly before 0.26 and after 0.74 of the day.
TEST_F(DecorPatternTest, LampsBurnStrictlyOutsideTheDayWindow) {
	add_sky();
	CampGear *gear = Object::cast_to<CampGear>(add_set("CampGear", Vector3()));
	DockTrinkets *dock = Object::cast_to<DockTrinkets>(add_set("DockTrinkets", Vector3()));
	EXPECT_FALSE(gear->get_lamp_on());
	const struct {
		float time_of_day;
		bool on;
	} table[] = { { 0.2599f, true }, { 0.26f, false }, { 0.5f, false }, { 0.74f, false }, { 0.7401f, true }, { 0.0f, true } };
	for (const auto &row : table) {
		SCOPED_TRACE(row.time_of_day);
		sky->time_of_day = row.time_of_day;
		step();
		for (Node3D *set : { static_cast<Node3D *>(gear), static_cast<Node3D *>(dock) }) {
			EXPECT_EQ(bool(set->call("get_lamp_on")), row.on);
			MeshInstance3D *flame = set == gear ? gear->lamp_flame : dock->lamp_flame;
			ASSERT_NE(flame, nullptr);
			EXPECT_EQ(flame->is_visible(), row.on);
			EXPECT_EQ(flame->get_cast_shadows_setting(), GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
		}
	}
}

TEST_F(DecorPatternTest, WithoutASkyTheFlameStaysDarkButFlickersAndASkyLaterLightsIt) {
	DockTrinkets *dock = Object::cast_to<DockTrinkets>(add_set("DockTrinkets", Vector3()));
	ASSERT_NE(dock->lamp_flame, nullptr);
	EXPECT_FALSE(dock->lamp_flame->is_visible());
	step();
	const Vector3 first = dock->lamp_flame->get_scale();
	step(7);
	EXPECT_FALSE(dock->lamp_flame->is_visible());
	EXPECT_FALSE(dock->get_lamp_on());
	// The flicker scales the flame even while it is hidden, so a sky added later lights a flame
	// already in motion.
	EXPECT_NE(dock->lamp_flame->get_scale(), first);
	add_sky()->time_of_day = 0.9f;
	step();
	EXPECT_TRUE(dock->get_lamp_on());
	EXPECT_TRUE(dock->lamp_flame->is_visible());

	// The dock's flicker at π/2 s: b = 0.85 + 0.15·sin 3π + 0.07·sin 5.5π = 0.78.
	dock->time = static_cast<float>(Math_PI / 2) - 1.0f / 64.0f;
	// The step brings time to exactly π/2 before the flame is scaled. Height takes b itself, width
	// and depth 0.8·b: 0.8 · 0.78 = 0.624.
	step(1, 1.0 / 64.0);
	EXPECT_TRUE(dock->lamp_flame->get_scale().is_equal_approx(Vector3(0.624f, 0.78f, 0.624f)));
}
