/*
 * Looks at an easel repeatedly to walk through its remarks, varies the snow to switch its cap, and
 * samples the canvas tilt over time. Remarks depend on the number of looks, while the cap and the
 * tilt need frames to update.
 */
#include "props/painter_easel.h"
#include "props/usable_prop_fixture.h"

#include <godot_cpp/classes/global_constants.hpp>

using namespace godot;

TEST_F(UsablePropTest, TheEaselShowsItsRemarksInTurnAndSnowCapsItAboveThreeFive) {
	add_director();
	add_sky();
	PainterEasel *easel = add_prop<PainterEasel>("PainterEasel", Vector3(), Vector3(0, 0.3f, 0));
	EXPECT_FLOAT_EQ(yaw_of(easel), 2.35f);
	// The look is counted before the remark is chosen, so the first press shows entry 1, and entry
	// 0 comes up on the fourth.
	const int expected[5] = { 1, 2, 3, 0, 1 };
	for (int k = 0; k < 5; k++) {
		easel->call("interact", Vector3());
		EXPECT_EQ(last_hint(), String::utf8(PainterEasel::REMARKS[expected[k]])) << k;
		EXPECT_FLOAT_EQ(last_seconds(), 2.8f);
	}
	EXPECT_EQ(int(easel->call("get_looks")), 5);

	struct Case {
		float snow;
		bool snowy;
	};
	const Case cases[] = { { 0.35f, false }, { 0.3501f, true }, { 0.0f, false }, { 1.0f, true } };
	for (const Case &c : cases) {
		sky->snow_amount = c.snow;
		frames(1);
		EXPECT_EQ(bool(easel->call("is_snowy")), c.snowy) << c.snow;
		EXPECT_EQ(easel->snow_cap->is_visible(), c.snowy) << c.snow;
	}
	// Samples every quarter second for ten seconds; the tilt must stay within 0.008 rad of -0.22.
	for (int k = 0; k < 40; k++) {
		frames(15);
		const float tilt = easel->canvas->get_rotation().x;
		EXPECT_GE(tilt, -0.228f - 1e-6f);
		EXPECT_LE(tilt, -0.212f + 1e-6f);
	}
}
