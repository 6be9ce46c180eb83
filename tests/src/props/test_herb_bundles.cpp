/*
 * Checks four hanging bundles for their layout, their sway and their snow caps. The sway is driven
 * by direct calls to advance so that the time is known exactly. The sky comes in only afterwards,
 * because stepping frames for the caps also moves the sway clock.
 */
#include "props/herb_bundles.h"
#include "props/quiet_decor_fixture.h"

#include <godot_cpp/core/class_db.hpp>

#include <cmath>
#include <string>

using namespace godot;

TEST_F(QuietDecorTest, HerbBundlesSwayOutOfStepAndWearCapsOnlyAboveTheSnowLine) {
	HerbBundles *herbs = add_typed<HerbBundles>("HerbBundles");
	const float rail_x[] = { -0.58f, -0.18f, 0.24f, 0.64f };
	// The bundles differ in how many child nodes they have, so a swapped pair would show up here.
	const int pieces[] = { 13, 10, 7, 16 };
	for (int i = 0; i < 4; i++) {
		ASSERT_NE(herbs->bundles[i], nullptr);
		EXPECT_EQ(herbs->bundles[i]->get_name(), StringName(("Bundle" + std::to_string(i)).c_str()));
		EXPECT_FLOAT_EQ(herbs->bundles[i]->get_position().x, rail_x[i]);
		EXPECT_EQ(herbs->bundles[i]->get_child_count(), pieces[i]);
		EXPECT_FALSE(herbs->snow_caps[i]->is_visible());
	}
	// A frame of no time: bundle 0 hangs straight, the others lean by their phases.
	herbs->advance(0.0f);
	EXPECT_TRUE(herbs->bundles[0]->get_rotation().is_zero_approx());
	for (int i = 1; i < 4; i++) {
		EXPECT_TRUE(near(herbs->bundles[i]->get_rotation(), Vector3(0.05f * std::sin(0.9f * i), 0, 0.07f * std::sin(1.7f * i)), 1e-6f)) << i;
	}
	herbs->advance(2.5f);
	for (int i = 0; i < 4; i++) {
		// The zero frame added nothing, so the clock reads exactly 2.5. Bundle 1 then tilts by
		// 0.05·sin(3.25 + 0.9), about -0.042, around x.
		EXPECT_TRUE(near(herbs->bundles[i]->get_rotation(), Vector3(0.05f * std::sin(1.3f * 2.5f + 0.9f * i), 0, 0.07f * std::sin(1.05f * 2.5f + 1.7f * i)), 1e-6f)) << i;
	}

	// No sky yet: no caps, however long it snows elsewhere. The sky is found once it appears.
	EXPECT_FALSE(herbs->is_snowy());
	add_sky();
	const struct {
		float snow;
		// The limit is exclusive: 0.35 leaves the caps off and 0.3501 shows them.
		bool caps;
	} table[] = { { 0.35f, false }, { 0.3501f, true }, { 1.0f, true }, { 0.0f, false } };
	for (const auto &row : table) {
		sky->snow_amount = row.snow;
		step();
		EXPECT_EQ(herbs->is_snowy(), row.caps) << row.snow;
		for (int i = 0; i < 4; i++) {
			EXPECT_EQ(herbs->snow_caps[i]->is_visible(), row.caps) << row.snow << " " << i;
		}
	}
	EXPECT_EQ(herbs->get_bundle_count(), 4);
}
