/*
 * Checks a berry bush against worked-out numbers: the seed taken from its position, the seven
 * berries it grows, the pick with its 45-second wait and regrowth, the snow caps and the pluck
 * sound. Bushes join the fixture's tree through add_bush, which also ties their "berry_picked" to
 * the signal log, so picks are counted by what a bush sends. Time passes only through step(),
 * often as one long frame. The snow tests write snow_amount on a sky node and then need one frame
 * before the caps show it.
 */
#include "interactables/homestead_fixture.h"

#include "interactables/berry_bush.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/audio_stream_wav.hpp>

#include <limits>

using namespace godot;

class BerryBushTest : public HomesteadTest {
protected:
	BerryBush *add_bush(const Vector3 &p_position, Node *p_parent = nullptr) {
		BerryBush *bush = add<BerryBush>("BerryBush", p_position, p_parent);
		log->listen(bush, "berry_picked");
		return bush;
	}
};

// Only x and z count, each times 7 and cut toward zero. For (10.3, -5.2) that gives 72 and -36; 72
// * 73856093 and -36 * 19349663, wrapped to 32 bits and XORed with each other and with 0x9E3779B9,
// make 1958292021. At the origin both products are zero, so the constant 2654435769 is left.
TEST_F(BerryBushTest, SeedsComeFromThePositionInSevenths) {
	struct Case {
		Vector3 position;
		uint32_t seed;
	};
	const Case cases[] = {
		{ Vector3(0, 3.5f, 0), 2654435769u },
		{ Vector3(10.3f, -1.0f, -5.2f), 1958292021u },
		// Within one seventh of a metre of the origin, toward zero on both sides.
		{ Vector3(0.14f, 0, -0.14f), 2654435769u },
		// Beyond the 32-bit range a coordinate counts as its end, and not a number as zero.
		{ Vector3(std::numeric_limits<float>::quiet_NaN(), 0, 0), 2654435769u },
		{ Vector3(1e30f, 0, 0), (uint32_t(INT32_MAX) * 73856093u) ^ 0x9E3779B9u },
		{ Vector3(0, 0, -1e30f), (uint32_t(INT32_MIN) * 19349663u) ^ 0x9E3779B9u },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(BerryBush::berry_seed(c.position), c.seed) << c.position.x << "," << c.position.z;
	}
}

TEST_F(BerryBushTest, BushesAtOnePlaceGrowTheSameBerries) {
	BerryBush *a = add_bush(Vector3(10.3f, 0.5f, -5.2f));
	BerryBush *b = add_bush(Vector3(10.3f, 0.5f, -5.2f));
	BerryBush *c = add_bush(Vector3(0, 0.5f, 0));
	ASSERT_EQ(a->berries->get_child_count(), 7);
	// One berry out of place is enough, so a chance match of a single berry between two seeds does
	// not fail the test.
	bool differs = false;
	for (int i = 0; i < 7; i++) {
		const Vector3 pa = Object::cast_to<Node3D>(a->berries->get_child(i))->get_position();
		const Vector3 pb = Object::cast_to<Node3D>(b->berries->get_child(i))->get_position();
		const Vector3 pc = Object::cast_to<Node3D>(c->berries->get_child(i))->get_position();
		EXPECT_EQ(pa, pb) << i;
		differs = differs || pa != pc;
		const float radius = std::sqrt(pa.x * pa.x + pa.z * pa.z);
		EXPECT_GE(radius, 0.34f - 1e-5f);
		EXPECT_LE(radius, 0.5f + 1e-5f);
		EXPECT_GE(pa.y, 0.18f);
		EXPECT_LE(pa.y, 0.62f);
	}
	EXPECT_TRUE(differs);
}

TEST_F(BerryBushTest, APickEmptiesTheBushForFortyFiveSeconds) {
	BerryBush *bush = add_bush(Vector3(4, 0, 4));
	EXPECT_TRUE(bush->is_in_group("interactables"));
	EXPECT_TRUE(bush->is_in_group("berry_bushes"));
	EXPECT_EQ(bush->get_interact_pos(), Vector3(4, 0.5f, 4));
	EXPECT_EQ(bush->get_prompt(), String::utf8("按 E 采浆果"));
	bush->interact(Vector3());
	// The second press finds the bush empty and must send nothing, hence one event in the log.
	bush->interact(Vector3());
	EXPECT_EQ(log->count("berry_picked"), 1);
	EXPECT_TRUE(bush->voice->is_playing());
	EXPECT_FALSE(bush->berries->is_visible());
	EXPECT_TRUE(bush->get_prompt().is_empty());
	step(1, 44.9);
	EXPECT_TRUE(bush->get_prompt().is_empty());
	bush->interact(Vector3());
	EXPECT_EQ(log->count("berry_picked"), 1);
	// 44.9 + 0.2 passes the 45 seconds. The berries show in this frame, but their growth still
	// stands at 0 and starts with the next one.
	step(1, 0.2);
	EXPECT_EQ(bush->get_prompt(), String::utf8("按 E 采浆果"));
	EXPECT_TRUE(bush->berries->is_visible());
	EXPECT_FLOAT_EQ(bush->berry_grow, 0.0f);
	// They swell from 5 % to full size over half a second.
	step(1, 0.125);
	// 0.125 s of 0.5 s is a quarter of the way; the smoothstep gives 3 * 0.0625 - 2 * 0.015625 =
	// 0.15625, so the scale is about 0.198.
	EXPECT_NEAR(bush->berries->get_scale().x, 0.05f + 0.95f * 0.15625f, 1e-6f);
	step(1, 0.5);
	EXPECT_FLOAT_EQ(bush->berries->get_scale().x, 1.0f);
	// Picked while they regrow: taken at their size, back to full scale when they hide.
	bush->interact(Vector3());
	EXPECT_EQ(log->count("berry_picked"), 2);
}

TEST_F(BerryBushTest, SnowCapsFadeWithTheSkysSnow) {
	Node3D *yard = add<Node3D>("Homestead");
	SkyCycle *sky = add_idle<SkyCycle>("SkyCycle");
	BerryBush *bush = add_bush(Vector3(1, 0, 1), yard);
	// Pairs of snow amount and expected alpha, where -1 means hidden. The last pair follows full
	// snow, so it shows that visible caps hide again.
	const std::pair<float, float> cases[] = { { 0.01f, -1.0f }, { 0.5f, 0.5f }, { 1.0f, 1.0f }, { 0.0f, -1.0f } };
	for (const auto &c : cases) {
		sky->snow_amount = c.first;
		step(1);
		EXPECT_EQ(bush->snow_caps->is_visible(), c.second >= 0.0f) << c.first;
		if (c.second >= 0.0f) {
			EXPECT_FLOAT_EQ(bush->snow_material->get_albedo().a, c.second);
		}
	}
	EXPECT_EQ(bush->snow_material->get_transparency(), BaseMaterial3D::TRANSPARENCY_ALPHA);
}

TEST_F(BerryBushTest, WithoutASkyUpItsAncestryTheCapsStayHidden) {
	Node3D *yard = add<Node3D>("Homestead");
	BerryBush *bush = add_bush(Vector3(), yard);
	// A sky beside the bush's own children does not count: only a child "SkyCycle" of itself or an ancestor.
	SkyCycle *aside = add_idle<SkyCycle>("SkyCycle", bush->berries);
	aside->snow_amount = 1.0f;
	step(2);
	EXPECT_FALSE(bush->snow_caps->is_visible());
	// The sky arrives after two frames without one, so the bush has to keep looking after a miss.
	SkyCycle *sky = add_idle<SkyCycle>("SkyCycle", yard);
	sky->snow_amount = 1.0f;
	step(1);
	EXPECT_TRUE(bush->snow_caps->is_visible());
}

TEST_F(BerryBushTest, PluckClipFallsInPitch) {
	const Ref<AudioStreamWAV> clip = BerryBush::make_pick_stream();
	ASSERT_TRUE(clip.is_valid());
	const PackedByteArray data = clip->get_data();
	// 0.09 s at 22050 Hz is 1984.5 frames, cut to 1984, with two bytes to a sample.
	ASSERT_EQ(data.size(), 2 * 1984);
	EXPECT_EQ(clip->get_mix_rate(), 22050);
	const auto sample = [&](int p_i) { return int16_t(uint16_t(data[2 * p_i]) | uint16_t(data[2 * p_i + 1]) << 8); };
	EXPECT_EQ(sample(0), 0);
	// Sample 1 by the formula: the phase has stepped at 520 Hz and at 520 − 2800/22050 Hz, the attack is 600/22050.
	const float t = 1.0f / 22050.0f;
	const float phase = float(Math_TAU) * 520.0f / 22050.0f + float(Math_TAU) * (520.0f - 2800.0f * t) / 22050.0f;
	// This comes to about 130. The phase is advanced before the sine is taken, which is why sample
	// 1 already holds two steps.
	EXPECT_EQ(sample(1), int16_t(std::lround(std::sin(phase) * 600.0f * t * std::exp(-38.0f * t) * 0.5f * 32767.0f)));
	int peak = 0;
	for (int i = 0; i < 1984; i++) {
		peak = std::max(peak, std::abs(int(sample(i))));
	}
	// The 0.5 gain caps a sample at 16383.5, or 16384 rounded; the lower bound rules out a nearly
	// silent clip.
	EXPECT_LE(peak, 16384);
	EXPECT_GT(peak, 8000);
}
