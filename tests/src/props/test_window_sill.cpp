/*
 * Runs the window sill and the writing desk for 600 frames each and checks that their candle
 * flames stay in proportion and in range, then compares the two flicker formulas at one moment.
 */
#include "props/scene_reach.h"
#include "props/still_prop_fixture.h"
#include "props/window_sill.h"
#include "props/writing_desk.h"

#include <godot_cpp/classes/mesh_instance3d.hpp>

#include <algorithm>
#include <cmath>
#include <string>

using namespace godot;

TEST_F(StillPropTest, TheCandlesFlickerWithinTheirRangeAtTheirOwnPace) {
	struct Case {
		const char *cls;
		float f1, f2;
	};
	const Case cases[] = { { "WindowSill", 6.7f, 12.3f }, { "WritingDesk", 6.3f, 11.7f } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.cls);
		Node3D *prop = add_prop(c.cls, Vector3(), STILL_SCENE_TURN);
		// The conversion to std::string makes this compare text; two plain char pointers would
		// compare addresses.
		MeshInstance3D *flame = c.cls == std::string("WindowSill") ? Object::cast_to<WindowSill>(prop)->flame : Object::cast_to<WritingDesk>(prop)->flame;
		ASSERT_NE(flame, nullptr);
		EXPECT_EQ(flame->get_cast_shadows_setting(), GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
		// Both start outside the flame's range, so the first frame replaces them.
		float low = 10.0f;
		float high = 0.0f;
		for (int k = 0; k < 600; k++) {
			step();
			const Vector3 scale = flame->get_scale();
			low = std::min(low, scale.y);
			high = std::max(high, scale.y);
			EXPECT_NEAR(scale.x, 0.8f * scale.y, 1e-6f);
			EXPECT_NEAR(scale.z, 0.8f * scale.y, 1e-6f);
		}
		// The two waves add at most 0.15 + 0.08 = 0.23 to either side of 0.85, giving 0.62 to
		// 1.08.
		EXPECT_GE(low, 0.62f - 1e-4f);
		EXPECT_LE(high, 1.08f + 1e-4f);
		// A flame that hardly moved would pass the range check, so it must also come near both
		// ends.
		EXPECT_LT(low, 0.7f);
		EXPECT_GT(high, 1.0f);
		EXPECT_TRUE(bool(prop->call("get_flame_on")));
	}
	// The two flicker at their own pace.
	EXPECT_NE(WindowSill::flame_scale(1.0f), WritingDesk::flame_scale(1.0f));
	EXPECT_NEAR(WindowSill::flame_scale(1.0f).y, 0.85f + 0.15f * std::sin(6.7f) + 0.08f * std::sin(12.3f), 1e-6f);
	EXPECT_NEAR(WritingDesk::flame_scale(1.0f).y, 0.85f + 0.15f * std::sin(6.3f) + 0.08f * std::sin(11.7f), 1e-6f);
}
