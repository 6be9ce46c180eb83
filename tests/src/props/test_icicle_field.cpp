/*
 * Tests the icicles along the cabin eaves: where they hang, how they grow and melt, and when the
 * thaw makes them drip. Snow sets a growth target that the field approaches over time, and the
 * current growth decides whether icicles and drip show. The drop sound has its own timer, which
 * runs in thaw weather whether or not there are icicles. Lengths and drop pitches come from one
 * seeded generator, so the order of draws matters to the expected numbers.
 */
#include "props/icicle_field.h"
#include "wildlife_test_support.h"

#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>

#include <cmath>
#include <random>

using namespace godot;

class IcicleFieldTest : public WildlifeTest {
protected:
	IcicleField *field = nullptr;
	Node3D *homestead = nullptr;

	// Must be called before add_field in tests that expect icicles. Both nodes get the same
	// position, so the holders' places in the homestead also fit the field.
	void add_homestead() {
		homestead = memnew(Node3D);
		homestead->set_name("Homestead");
		homestead->set_position(Vector3(12, 0.35f, 8));
		scene_root()->add_child(homestead);
	}
	IcicleField *add_field() {
		field = memnew(IcicleField);
		field->set_name("IcicleField");
		field->set_position(Vector3(12, 0.35f, 8));
		scene_root()->add_child(field);
		return field;
	}
	void weather(float p_snow, float p_rain) {
		sky->snow_amount = p_snow;
		sky->rain_amount = p_rain;
	}
};

TEST_F(IcicleFieldTest, FifteenIciclesHangFromTheCabinEavesInTheHomesteadsSpace) {
	add_homestead();
	add_field();
	ASSERT_EQ(field->get_icicle_count(), 15);
	// The lengths are fixed values because the generator's seed is fixed; another draw before them
	// would change them.
	EXPECT_NEAR(field->icicles[0].length, 0.423f, 1e-5f);
	EXPECT_NEAR(field->icicles[11].length, 0.547f, 1e-5f);
	for (int i = 0; i < 15; i++) {
		Node3D *holder = field->icicles[i].holder;
		EXPECT_EQ(holder->get_parent(), homestead) << i;
		EXPECT_EQ(holder->get_name(), StringName(String("Icicle") + String::num_int64(i)));
		EXPECT_FALSE(holder->is_visible());
		const Vector3 at = holder->get_position();
		// The first eleven hang along the front, from x = -1.85 to 1.85, and the other four along
		// the side, from z = -2.4 to 1.8.
		if (i < 11) {
			EXPECT_NEAR(at.x, -1.85f + 0.37f * i, 1e-5f) << i;
			EXPECT_FLOAT_EQ(at.y, 2.84f);
			EXPECT_GE(at.z, 5.3f);
			EXPECT_LT(at.z, 5.3f + 0.08f);
			EXPECT_FLOAT_EQ(field->icicles[i].phase, 0.7f * i);
		} else {
			EXPECT_TRUE(at.is_equal_approx(Vector3(-3.98f, 3.62f, -2.4f + 1.4f * (i - 11)))) << i;
			EXPECT_FLOAT_EQ(field->icicles[i].phase, float(i - 11) + 3.0f);
		}
		// The spike hangs point down with its wide end at the holder.
		MeshInstance3D *spike = Object::cast_to<MeshInstance3D>(holder->get_child(0));
		ASSERT_NE(spike, nullptr);
		EXPECT_TRUE(spike->get_position().is_equal_approx(Vector3(0, -0.5f, 0)));
		// The spike is turned upside down and centred half a unit below the holder, so scaling the
		// holder in y stretches it downwards from the eave.
		EXPECT_NEAR(spike->get_transform().basis.get_column(1).y, -1.0f, 1e-6f);
		// All fifteen share one mesh; their lengths come from the holders' scale.
		EXPECT_EQ(spike->get_mesh(), Object::cast_to<MeshInstance3D>(field->icicles[0].holder->get_child(0))->get_mesh());
	}
	CPUParticles3D *drip = Object::cast_to<CPUParticles3D>(homestead->get_node_or_null(NodePath("MeltDrip")));
	ASSERT_EQ(drip, field->drip);
	EXPECT_EQ(drip->get_position(), Vector3(0, 2.8f, 5.3f));
	EXPECT_EQ(drip->get_amount(), 16);
	EXPECT_FALSE(drip->is_emitting());
	AudioStreamPlayer3D *voice = Object::cast_to<AudioStreamPlayer3D>(field->get_node_or_null(NodePath("MeltDrop")));
	ASSERT_EQ(voice, field->drop_player);
	EXPECT_FLOAT_EQ(voice->get_volume_db(), -20.0f);
	EXPECT_FLOAT_EQ(voice->get_max_distance(), 20.0f);
	EXPECT_FALSE(voice->is_playing());
}

TEST_F(IcicleFieldTest, WithoutAHomesteadThereAreNoIciclesYetTheDropStillSounds) {
	add_sky();
	add_field();
	EXPECT_EQ(field->get_icicle_count(), 0);
	EXPECT_TRUE(field->get_drop_ready());
	EXPECT_FALSE(field->get_drip_emitting());
	weather(0.2f, 0.0f);
	step(200);
	// No icicles drew from the generator, so the first drop takes its first output.
	std::mt19937 reference(20261201u);
	EXPECT_NEAR(field->drop_player->get_pitch_scale(), 0.9f + 0.003f * float(reference() % 100), 1e-6f);
	EXPECT_TRUE(field->drop_player->get_global_position().is_equal_approx(Vector3(12, 2.95f, 8)));
}

TEST_F(IcicleFieldTest, TheyGrowSlowlyWithTheSnowAndMeltFaster) {
	struct Case {
		float snow, target;
	};
	// The target is (snow - 0.04) / 0.55, held between 0 and 1: 0.315 gives 0.275 / 0.55 = 0.5.
	const Case cases[] = { { 0.0f, 0.0f }, { 0.04f, 0.0f }, { 0.315f, 0.5f }, { 0.59f, 1.0f }, { 0.9f, 1.0f } };
	for (const Case &c : cases) {
		EXPECT_NEAR(IcicleField::grow_target(c.snow), c.target, 1e-6f) << c.snow;
	}

	add_sky();
	add_homestead();
	add_field();
	weather(0.8f, 0.0f);
	step(1);
	EXPECT_NEAR(field->get_grow(), 0.1f / 60.0f, 1e-7f);
	// 0.02 needs twelve frames of 0.1/s and is not yet enough.
	step(11);
	EXPECT_LE(field->get_grow(), 0.02f + 1e-6f);
	step(1);
	EXPECT_GT(field->get_grow(), 0.02f);
	EXPECT_EQ(field->get_visible_count(), 15);
	step(600);
	EXPECT_FLOAT_EQ(field->get_grow(), 1.0f);
	const float t = field->time;
	EXPECT_NEAR(field->icicles[4].holder->get_scale().y, field->icicles[4].length * (1.0f + 0.05f * std::sin(0.7f * t + field->icicles[4].phase)), 1e-5f);
	EXPECT_FLOAT_EQ(field->icicles[4].holder->get_scale().x, 1.0f);
	weather(0.0f, 0.0f);
	step(60);
	// Melting runs at 0.22 a second against 0.1 for growth. The next 240 frames would take off
	// 0.88, more than the 0.78 left, so growth stops at zero.
	EXPECT_NEAR(field->get_grow(), 1.0f - 0.22f, 1e-4f);
	step(240);
	EXPECT_FLOAT_EQ(field->get_grow(), 0.0f);
	EXPECT_EQ(field->get_visible_count(), 0);
}

TEST_F(IcicleFieldTest, InTheThawTheEavesDripAndADropSoundsEveryFewSeconds) {
	struct Case {
		float snow, rain;
		bool thaw;
	};
	// A thaw needs snow strictly between 0.03 and 0.4 and rain below 0.45.
	const Case cases[] = { { 0.2f, 0.0f, true }, { 0.03f, 0.0f, false }, { 0.0301f, 0.0f, true }, { 0.4f, 0.0f, false }, { 0.3999f, 0.0f, true }, { 0.2f, 0.45f, false }, { 0.2f, 0.4499f, true }, { 0.5f, 0.0f, false } };
	for (const Case &c : cases) {
		EXPECT_EQ(IcicleField::is_thaw(c.snow, c.rain), c.thaw) << c.snow << " " << c.rain;
	}

	add_sky();
	add_homestead();
	add_field();
	weather(0.2f, 0.0f);
	std::vector<int> drops;
	std::vector<float> pitches;
	bool was_playing = false;
	for (int frame = 1; frame <= 60 * 10; frame++) {
		step(1);
		const bool playing = field->drop_player->is_playing();
		// Looks for the change from silent to playing, so a clip that spans several frames counts
		// as one drop.
		if (playing && !was_playing) {
			drops.push_back(frame);
			pitches.push_back(field->drop_player->get_pitch_scale());
		}
		was_playing = playing;
	}
	ASSERT_EQ(drops.size(), 2u);
	// The first drop falls when the 3 s timer runs out, at frame 180. The second follows 6.22 s
	// later, near frame 553, so ten seconds hold just two.
	EXPECT_NEAR(drops[0], 180, 1);
	// 1.017 is 0.9 + 0.003·39, from the draw that follows those made for the icicles.
	EXPECT_NEAR(pitches[0], 1.017f, 1e-6f);
	EXPECT_NEAR((drops[1] - drops[0]) / 60.0f, 6.22f, 1.5f / 60.0f);
	// The drip waits until the icicles have grown past 0.08.
	EXPECT_TRUE(field->get_drip_emitting());
	EXPECT_GT(field->get_grow(), 0.08f);

	// Heavier snow grows them on but the thaw is over: no drip, and the drop clock stands still.
	weather(0.5f, 0.0f);
	const float left = field->drop_timer;
	step(600);
	EXPECT_FALSE(field->get_drip_emitting());
	EXPECT_FLOAT_EQ(field->drop_timer, left);
	EXPECT_GT(field->get_grow(), 0.5f);
}

TEST_F(IcicleFieldTest, TheIciclesShowAboveTwoHundredthsAndDripAboveEightHundredths) {
	add_sky();
	add_homestead();
	add_field();
	// Thaw weather whose growth target lies well above both edges; a frame of no time holds grow still.
	weather(0.2f, 0.0f);
	struct Case {
		float grow;
		int visible;
		bool drip;
	};
	const Case cases[] = { { 0.02f, 0, false }, { 0.0201f, 15, false }, { 0.08f, 15, false }, { 0.0801f, 15, true }, { 0.0f, 0, false } };
	for (const Case &c : cases) {
		// Growth is written directly, so each edge is hit exactly without waiting for the slow
		// climb. Both limits are exclusive.
		field->grow = c.grow;
		field->advance(0.0f);
		ASSERT_EQ(field->get_grow(), c.grow);
		EXPECT_EQ(field->get_visible_count(), c.visible) << c.grow;
		EXPECT_EQ(field->get_drip_emitting(), c.drip) << c.grow;
	}
}

TEST_F(IcicleFieldTest, ShortIciclesInAThawDoNotDripYet) {
	add_sky();
	add_homestead();
	add_field();
	// Thaw weather whose growth settles at 0.0727: the icicles show, the eave stays dry, the drops still fall.
	weather(0.08f, 0.0f);
	step(600);
	EXPECT_NEAR(field->get_grow(), IcicleField::grow_target(0.08f), 1e-6f);
	EXPECT_EQ(field->get_visible_count(), 15);
	EXPECT_FALSE(field->get_drip_emitting());
	// 1.0 is the player's default pitch and no drop can produce it, since 0.1 / 0.003 is not a
	// whole number. A different value therefore proves that a drop has sounded.
	EXPECT_NE(field->drop_player->get_pitch_scale(), 1.0f);
}

TEST_F(IcicleFieldTest, WithoutASkyNothingGrowsDripsOrSounds) {
	add_homestead();
	add_field();
	// Starts from half-grown icicles to show that a missing sky melts them like snowless weather,
	// while the drop timer keeps its 3 s.
	field->grow = 0.5f;
	step(600);
	EXPECT_FLOAT_EQ(field->get_grow(), 0.0f);
	EXPECT_EQ(field->get_visible_count(), 0);
	EXPECT_FALSE(field->get_drip_emitting());
	EXPECT_FLOAT_EQ(field->drop_timer, 3.0f);
}

TEST_F(IcicleFieldTest, TheDropIsAShortFallingPlink) {
	const Ref<AudioStreamWAV> clip = IcicleField::make_drop_clip();
	ASSERT_EQ(clip_length(clip), 3969);
	EXPECT_EQ(clip->get_mix_rate(), 22050);
	EXPECT_FALSE(clip->is_stereo());
	EXPECT_EQ(clip->get_loop_mode(), AudioStreamWAV::LOOP_DISABLED);
	// 20 and 44 fall inside the 2 ms attack, which ends just past sample 44; the others follow the
	// decay as the tone falls from 1950 towards 500 Hz.
	for (int i : { 0, 20, 44, 300, 2000, 3968 }) {
		const float t = float(i) / 22050.0f;
		const float f = 500.0f + 1450.0f * std::exp(-18.0f * t);
		// The product is cut towards zero, as a conversion to int does, and a difference of one
		// allows for float rounding.
		const float v = std::min(1.0f, t / 0.002f) * std::exp(-22.0f * t) * std::sin(f * 6.2831853f * t) * 0.6f * 12000.0f;
		EXPECT_NEAR(clip_sample_at(clip, i), int(std::trunc(v)), 1) << i;
	}
	EXPECT_EQ(clip_sample_at(clip, 0), 0);
}
