/*
 * Drives a well's bucket up and down by key presses and stepped frames, then checks the rope,
 * bucket, crank, prompt, sound and signal against its position. That position runs from 0, down in
 * the water, to 1, at the top, and the other parts follow from it. The winch sound is checked
 * apart from the well, sample by sample, since its maker is static.
 */
#include "interactables/homestead_fixture.h"

#include "interactables/well.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/audio_stream_wav.hpp>

using namespace godot;

class WellTest : public HomesteadTest {
protected:
	Well *well = nullptr;

	void SetUp() override {
		HomesteadTest::SetUp();
		well = add<Well>("Well", Vector3(3, 0.4f, -2));
		// Listening starts before any press, so the counts in the tests include the first draw.
		log->listen(well, "water_drawn");
	}
	float rope_length() const { return well->rope->get_scale().y; }
};

TEST_F(WellTest, BuiltWithTheBucketDownInTheWater) {
	EXPECT_TRUE(well->is_in_group("interactables"));
	EXPECT_EQ(well->get_interact_pos(), Vector3(3, 1.6f, -2));
	EXPECT_FLOAT_EQ(well->get_interact_distance(), 2.2f);
	EXPECT_EQ(well->get_prompt(), String::utf8("按 E 打水"));
	EXPECT_FALSE(well->is_up());
	EXPECT_FLOAT_EQ(rope_length(), 1.3f);
	EXPECT_FLOAT_EQ(well->rope->get_position().y, -0.65f);
	EXPECT_FLOAT_EQ(well->bucket->get_position().y, -1.3f);
	EXPECT_FLOAT_EQ(well->crank->get_rotation().x, 0.0f);
	for (const char *path : { "Ring/Collision", "Frame/ColPostL", "Frame/ColPostR", "Frame/ColRoofFront", "Frame/ColRoofBack", "Winch/Bucket", "WellAudio" }) {
		EXPECT_NE(well->get_node_or_null(NodePath(path)), nullptr) << path;
	}
}

TEST_F(WellTest, EachRaiseDrawsWaterOnceAndPressesWaitForTheBucket) {
	well->interact(Vector3());
	EXPECT_EQ(log->count("water_drawn"), 1);
	EXPECT_TRUE(well->is_up());
	EXPECT_EQ(well->get_prompt(), String::utf8("按 E 放下水桶"));
	ASSERT_NE(well->audio, nullptr);
	EXPECT_TRUE(well->audio->is_playing());
	EXPECT_FLOAT_EQ(well->audio->get_volume_db(), -4.0f);
	step(5);
	// Moving, either way, the key does nothing.
	well->interact(Vector3());
	EXPECT_EQ(log->count("water_drawn"), 1);
	EXPECT_TRUE(well->is_up());
	// One long frame ends the travel exactly at the top.
	step(1, 2.0);
	// Two seconds at 0.85 per second would carry the bucket 1.7, so the position has to be
	// clamped. The comparison is exact because the next press is accepted once the travel has
	// ended.
	EXPECT_EQ(well->bucket_pos, 1.0f);
	EXPECT_NEAR(rope_length(), 0.14f, 1e-6f);
	EXPECT_NEAR(well->crank->get_rotation().x, -12.566f, 1e-5f);

	// Stopped here so that the check after the lowering shows that going down starts no sound.
	well->audio->stop();
	well->interact(Vector3());
	EXPECT_FALSE(well->is_up());
	EXPECT_EQ(well->get_prompt(), String::utf8("按 E 打水"));
	step(5);
	well->interact(Vector3());
	step(1, 2.0);
	EXPECT_EQ(well->bucket_pos, 0.0f);
	EXPECT_FLOAT_EQ(rope_length(), 1.3f);
	EXPECT_EQ(log->count("water_drawn"), 1);
	EXPECT_FALSE(well->audio->is_playing());
	well->interact(Vector3());
	EXPECT_EQ(log->count("water_drawn"), 2);
}

TEST_F(WellTest, HalfWayTheRopeIsSeventyTwoCentimetres) {
	well->interact(Vector3());
	// Set after the press, so the well is already moving upwards when the position is put just
	// short of the middle.
	well->bucket_pos = 0.45f;
	// 0.05 more at 0.85 per second.
	step(1, 0.05 / 0.85);
	EXPECT_NEAR(well->bucket_pos, 0.5f, 1e-6f);
	// The length runs evenly from 1.3 to 0.14, so half way it is (1.3 + 0.14) / 2 = 0.72. The rope
	// is centred at half its length, -0.36, the bucket hangs at its end, and the crank has made
	// one of its two turns.
	EXPECT_NEAR(rope_length(), 0.72f, 1e-6f);
	EXPECT_NEAR(well->rope->get_position().y, -0.36f, 1e-6f);
	EXPECT_NEAR(well->bucket->get_position().y, -0.72f, 1e-6f);
	EXPECT_NEAR(well->crank->get_rotation().x, -6.283f, 1e-5f);
}

TEST_F(WellTest, WinchClipCreaksThenSplashes) {
	const Ref<AudioStreamWAV> clip = Well::make_winch_stream();
	ASSERT_TRUE(clip.is_valid());
	const PackedByteArray data = clip->get_data();
	// 1.15 s at 22050 frames per second is 25357.5, cut to 25357 whole frames of two bytes each.
	ASSERT_EQ(data.size(), 2 * 25357);
	EXPECT_EQ(clip->get_mix_rate(), 22050);
	EXPECT_EQ(clip->get_loop_mode(), AudioStreamWAV::LOOP_DISABLED);
	// Joins the low and high byte unsigned, then reads the result as signed, so that negative
	// samples keep their sign.
	const auto sample = [&](int p_i) { return int16_t(uint16_t(data[2 * p_i]) | uint16_t(data[2 * p_i + 1]) << 8); };
	const auto loudest = [&](float p_from, float p_to) {
		int peak = 0;
		for (int i = int(p_from * 22050); i < int(p_to * 22050); i++) {
			peak = std::max(peak, std::abs(int(sample(i))));
		}
		return peak;
	};
	// Silence before the first creak, creaks, then the splash, all within the clamp.
	EXPECT_EQ(loudest(0.0f, 0.02f), 0);
	EXPECT_GT(loudest(0.03f, 0.25f), 3000);
	EXPECT_GT(loudest(0.82f, 1.0f), 3000);
	EXPECT_LE(loudest(0.0f, 1.15f), int(std::lround(0.85 * 32767)));
	// A creak sample computed by the formula: frame 2205 is 0.08 s into the first creak.
	const float x = 2205.0f / 22050.0f - 0.02f;
	// The phase is the integral of a falling pitch, 330 - 430x Hz. At x = 0.08 it is 26.4 - 1.376
	// = 25.024 turns.
	const float phase = float(Math_TAU) * (330.0f * x - 215.0f * x * x);
	const float v = 0.3f * std::exp(-7.5f * x) * (std::sin(phase) + 0.42f * std::sin(2.0f * phase) + 0.22f * std::sin(3.0f * phase));
	EXPECT_NEAR(sample(2205), v * 32767.0f, 1.0f);
}
