/*
 * Tests three jars whose lights and motes come on at night. The first part steps frames and moves
 * the sky's clock across the edges of night. The second stops the node's own processing and calls
 * advance directly, so the light can be compared with a sine at the jars' own clock. Night must be
 * set before that part, which reads the lit jars.
 */
#include "props/jar_lights.h"
#include "props/quiet_decor_fixture.h"

#include <godot_cpp/classes/omni_light3d.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <cmath>
#include <string>

using namespace godot;

TEST_F(QuietDecorTest, JarLightsGlowOnlyAtNightAndBreatheWithinTheirRange) {
	JarLights *jars = add_typed<JarLights>("JarLights", Vector3(1, 0, 2));
	for (int b = 0; b < 3; b++) {
		ASSERT_NE(jars->jars[b], nullptr);
		EXPECT_EQ(jars->jars[b]->get_name(), StringName(("Jar" + std::to_string(b)).c_str()));
		EXPECT_TRUE(jars->jars[b]->get_position().is_equal_approx(Vector3(0.55f * b - 0.55f, 0.8f, 0)));
		EXPECT_FALSE(jars->lights[b]->is_visible());
		EXPECT_FLOAT_EQ(jars->lights[b]->get_param(Light3D::PARAM_ENERGY), 0.42f);
		EXPECT_FLOAT_EQ(jars->lights[b]->get_param(Light3D::PARAM_RANGE), 1.6f);
	}
	EXPECT_FALSE(jars->get_lit());
	// Without a sky it is never night.
	step(2);
	EXPECT_FALSE(jars->get_lit());

	add_sky();
	const struct {
		float time_of_day;
		bool lit;
	} table[] = { { 0.26f, false }, { 0.74f, false }, { 0.2599f, true }, { 0.7401f, true }, { 0.0f, true }, { 0.5f, false }, { 0.99f, true } };
	for (const auto &row : table) {
		sky->time_of_day = row.time_of_day;
		step();
		EXPECT_EQ(jars->get_lit(), row.lit) << row.time_of_day;
		for (int b = 0; b < 3; b++) {
			EXPECT_EQ(jars->lights[b]->is_visible(), row.lit) << row.time_of_day;
			EXPECT_EQ(jars->motes[b][0]->is_visible(), row.lit) << row.time_of_day;
			EXPECT_EQ(jars->motes[b][1]->is_visible(), row.lit) << row.time_of_day;
		}
	}

	sky->time_of_day = 0.9f;
	jars->set_process(false);
	// 400 frames of 0.037 s make 14.8 s, more than five breaths of about 2.7 s, so both ends of
	// the range are visited.
	for (int i = 0; i < 400; i++) {
		jars->advance(0.037f);
		const float t = jars->anim_time;
		for (int b = 0; b < 3; b++) {
			const float energy = jars->lights[b]->get_param(Light3D::PARAM_ENERGY);
			// The jar's index serves as its phase, so the three do not pulse together. The swing
			// of 0.08 around 0.38 gives the limits 0.30 and 0.46.
			ASSERT_NEAR(energy, 0.38f + 0.08f * std::sin(2.3f * t + b), 1e-6f);
			ASSERT_GE(energy, 0.30f - 1e-6f);
			ASSERT_LE(energy, 0.46f + 1e-6f);
			for (int f = 0; f < 2; f++) {
				const float scale = jars->motes[b][f]->get_scale().x;
				ASSERT_GE(scale, 0.4f - 1e-6f);
				ASSERT_LE(scale, 1.0f + 1e-6f);
			}
			ASSERT_LE(std::fabs(jars->jars[b]->get_rotation().z), 0.05f + 1e-6f);
		}
	}
}
