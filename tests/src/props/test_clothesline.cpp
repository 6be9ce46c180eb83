/*
 * Runs a hanging line of garments through rain, taking in, drying and snow by writing the sky's
 * amounts and stepping frames one at a time. Wetness climbs and falls over many frames; it darkens
 * the garment colours and switches the drips on and off, so the first test depends on its steps
 * running in order from dry to soaked and back. The second test covers snow, which lays clumps on
 * the rope and narrows the garments' sway, and checks that the rope pieces join up.
 */
#include "props/camp_yard_fixture.h"
#include "props/clothesline.h"
#include "props/scene_reach.h"

#include <godot_cpp/variant/utility_functions.hpp>

#include <cmath>

using namespace godot;

// ---- Clothesline -------------------------------------------------------------------------------------

TEST_F(CampYardPropTest, TheWashingLineSoaksInRainDripsAndDriesAgain) {
	add_sky();
	Clothesline *line = add_prop<Clothesline>("Clothesline", Vector3(2, 0, 1));
	EXPECT_LT((line->garments[0]->get_position() - Vector3(-0.95f, 1.3982f, 0)).length(), 1e-4f);
	EXPECT_EQ(line->garments[0]->get_name(), StringName("Garment0"));
	EXPECT_NEAR(Clothesline::rope_height(0), 1.34f, 1e-6f);
	EXPECT_NEAR(Clothesline::rope_height(1.5f), 1.5f, 1e-6f);
	// Blacking out the colour by hand shows that the first frame writes the garment's own albedo,
	// not just that it started out right.
	line->garment_materials[2]->set_shader_parameter("albedo", Color(0, 0, 0));
	frames(1);
	EXPECT_EQ(Color(line->garment_materials[2]->get_shader_parameter("albedo")), Color(0.88f, 0.72f, 0.35f));

	sky->rain_amount = 1.0f;
	int first_drip = 0;
	int soaked = 0;
	// One frame has already run, so k starts at 2 and k - 1 counts the frames since the rain
	// began.
	for (int k = 2; k <= 240 && !soaked; k++) {
		frames(1);
		if (!first_drip && line->get_drips_emitting()) {
			first_drip = k - 1;
			EXPECT_GT(line->get_wet_level(), 0.35f);
		}
		if (line->get_wet_level() == 1.0f) {
			soaked = k - 1;
		}
	}
	// Wetness rises by 0.35 a second: the 0.35 drip threshold falls at 1 s and full wetness at 1 /
	// 0.35 = 2.857 s, each allowed one and a half frames of slack.
	EXPECT_NEAR(first_drip / 60.0f, 1.0f, 1.5f / 60.0f);
	EXPECT_NEAR(soaked / 60.0f, 2.857f, 1.5f / 60.0f);
	const Color wet = line->garment_materials[0]->get_shader_parameter("albedo");
	// A soaked garment keeps 0.58 of its dry colour, as in 0.92 * 0.58 = 0.5336.
	EXPECT_NEAR(wet.r, 0.5336f, 1e-5f);
	EXPECT_NEAR(wet.g, 0.522f, 1e-5f);
	EXPECT_NEAR(wet.b, 0.4872f, 1e-5f);
	EXPECT_TRUE(line->drips->get_global_position().is_equal_approx(line->get_global_position() + Vector3(0, 0.85f, 0)));

	// Taken in: hidden, and the drips stop on the next frame; hung out wet, they start again at once.
	line->call("interact", Vector3());
	for (Node3D *garment : line->garments) {
		EXPECT_FALSE(garment->is_visible());
	}
	frames(1);
	EXPECT_FALSE(line->get_drips_emitting());
	line->call("interact", Vector3());
	frames(1);
	EXPECT_TRUE(line->get_drips_emitting());

	sky->rain_amount = 0.0f;
	int dry = 0;
	// The short-circuit leaves dry counting only frames that ran. Falling from 1 to 0.35 takes
	// 0.65 / 0.35 = 1.857 s, about 111 frames, well inside the limit of 240.
	while (line->get_drips_emitting() && dry++ < 240) {
		frames(1);
	}
	EXPECT_LE(line->get_wet_level(), 0.35f);
	EXPECT_NEAR(dry / 60.0f, 0.65f / 0.35f, 1.5f / 60.0f);
	const Color drying = line->garment_materials[3]->get_shader_parameter("albedo");
	const float w = line->applied_wet_level;
	// The colour is blended with the level last applied to the material, which may trail the live
	// level by up to 0.008, so w comes from applied_wet_level.
	EXPECT_NEAR(drying.r, 0.70f + (0.70f * 0.58f - 0.70f) * w, 1e-5f);
	EXPECT_LE(std::fabs(w - line->get_wet_level()), 0.008f + 1e-6f);
}

TEST_F(CampYardPropTest, SnowLaysElevenClumpsOnTheRopeAndHalvesTheSway) {
	add_sky();
	Clothesline *line = add_prop<Clothesline>("Clothesline", Vector3());
	EXPECT_FLOAT_EQ(Clothesline::sway_amplitude(0.0f), 0.085f);
	EXPECT_FLOAT_EQ(Clothesline::sway_amplitude(1.0f), 0.0425f);
	struct Case {
		float level;
		int clumps;
	};
	// The threshold is exclusive: 0.42 lays nothing and 0.4201 lays all eleven. The final 0.1
	// shows that the clumps go away again.
	const Case cases[] = { { 0.42f, 0 }, { 0.4201f, 11 }, { 1.0f, 11 }, { 0.1f, 0 } };
	for (const Case &c : cases) {
		sky->snow_amount = c.level;
		line->snow_level = c.level;
		frames(1);
		EXPECT_EQ(line->rope_snow_multimesh->get_visible_instance_count(), c.clumps) << c.level;
	}
	sky->snow_amount = 1.0f;
	line->snow_level = 1.0f;
	frames(1);
	const float t = line->time;
	const float phi = line->garment_phases[1];
	// At full snow the amplitude is 0.0425, half of the dry 0.085. Time is read after the frame,
	// so it is the value the pose was computed from.
	EXPECT_NEAR(line->garments[1]->get_rotation().x, 0.0425f * (std::sin(1.15f * t + phi) + 0.3f * std::sin(2.7f * t + 1.7f * phi)), 1e-6f);
	EXPECT_NEAR(line->garments[1]->get_rotation().z, 0.55f * 0.0425f * std::sin(0.87f * t + 1.3f * phi), 1e-6f);

	// Each rope segment spans exactly from one rope point to the next.
	for (int k = 0; k < 10; k++) {
		// A piece has unit length along its local y, so its ends are at -0.5 and 0.5. Ten pieces
		// of 0.3 m in x cover -1.5 to 1.5; piece 0 runs from -1.5 to -1.2.
		const Transform3D piece = line->rope_multimesh->get_instance_transform(k);
		const float x0 = 0.3f * static_cast<float>(k) - 1.5f;
		const float x1 = 0.3f * static_cast<float>(k + 1) - 1.5f;
		EXPECT_LT((piece.xform(Vector3(0, -0.5f, 0)) - Vector3(x0, Clothesline::rope_height(x0), 0)).length(), 1e-5f) << k;
		EXPECT_LT((piece.xform(Vector3(0, 0.5f, 0)) - Vector3(x1, Clothesline::rope_height(x1), 0)).length(), 1e-5f) << k;
	}
}
