/*
 * Runs a campfire frame by frame against a sky, a player and a director that the tests set or
 * read, and compares its light, flame, sounds and roast with worked numbers. The two dry formulas
 * give the flicker from the fire's own clock; the rain and flare tests multiply them by a factor,
 * so changing the flicker touches several tests. A roast runs from interact through roast_time,
 * which the tests overwrite to reach a stage at once, to a second interact or a drop. The closing
 * test sends key presses through a player instead of calling the fire.
 */
#include "entities/player_fixture.h"
#include "kit/random.h"
#include "props/campfire.h"
#include "props/scene_reach.h"
#include "wildlife_test_support.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/gradient.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/omni_light3d.hpp>

#include <algorithm>
#include <cmath>
#include <random>

using namespace godot;

namespace {

// The dry light energy at the fire's clock p_time.
float dry_energy(float p_time) {
	// The two sines add or take away at most 0.08, so the energy stays between 1.55 · 0.84 = 1.302
	// and 1.55 · 1.00 = 1.55, the bounds the dry test checks.
	return 1.55f * (0.92f + 0.06f * std::sin(7.3f * p_time) + 0.02f * std::sin(19.1f * p_time + 1.7f));
}

// Width factor of the dry flame, between 0.91 and 1.09.
float dry_flame_width(float p_time) {
	return 1.0f + 0.06f * std::sin(9.1f * p_time) + 0.03f * std::sin(15.7f * p_time + 0.8f);
}

} // namespace

// A campfire at the camp beside an idle sky the test sets and a director that records what it hears.
class CampfireTest : public WildlifeTest {
protected:
	// Points at the latest fire from add_fire. The scene tree owns it, so the tests don't free it.
	Campfire *fire = nullptr;

	Campfire *add_fire(const Vector3 &p_at = Vector3(-8.6f, 0.4f, -13.5f)) {
		fire = memnew(Campfire);
		fire->set_name("Campfire");
		// Set before add_child, because the fire takes its height from a terrain while it enters
		// the tree.
		fire->set_position(p_at);
		scene_root()->add_child(fire);
		return fire;
	}
	// Hands at p_hands: the player's origin is 1.15 m below them.
	void put_hands(const Vector3 &p_hands) { player->set_global_position(p_hands - Vector3(0, 1.15f, 0)); }
	// Where the marshmallow hangs over the flames. The stick and drop tests measure the hands'
	// offset from here; with the fire at y 0.4 it lies at 1.52.
	Vector3 tip() const { return fire->get_global_position() + Vector3(0, 1.12f, 0); }
	// Empty while no hint has come, so a missing hint fails the comparison instead of calling
	// back() on an empty list.
	String last_hint() const { return director->hints.empty() ? String() : director->hints.back().first; }
};

TEST_F(CampfireTest, TheClipsHaveTheirLengthsLoopsAndTheSameBytesOnEveryRun) {
	struct Case {
		const char *name;
		Ref<AudioStreamWAV> (*make)();
		int64_t frames;
		bool loops;
	};
	// At 22050 Hz the lengths are 88200 / 22050 = 4 s, 44100 / 22050 = 2 s and 4851 / 22050 = 0.22
	// s.
	const Case cases[] = {
		{ "crackle", &Campfire::make_crackle_stream, 88200, true },
		{ "hiss", &Campfire::make_hiss_stream, 44100, true },
		{ "munch", &Campfire::make_eat_stream, 4851, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const Ref<AudioStreamWAV> clip = c.make();
		// A wrong length ends the test here, because the peak loop below reads c.frames samples.
		ASSERT_EQ(clip_length(clip), c.frames);
		EXPECT_EQ(clip->get_format(), AudioStreamWAV::FORMAT_16_BITS);
		EXPECT_EQ(clip->get_mix_rate(), 22050);
		EXPECT_FALSE(clip->is_stereo());
		EXPECT_EQ(clip->get_loop_mode(), c.loops ? AudioStreamWAV::LOOP_FORWARD : AudioStreamWAV::LOOP_DISABLED);
		if (c.loops) {
			EXPECT_EQ(clip->get_loop_begin(), 0);
			EXPECT_EQ(clip->get_loop_end(), c.frames);
		}
		// A second build has to give the same bytes; a generator that carried its state from one
		// call to the next would fail here.
		EXPECT_EQ(c.make()->get_data(), clip->get_data());
		int peak = 0;
		for (int64_t i = 0; i < c.frames; i++) {
			peak = std::max(peak, std::abs(int(clip_sample_at(clip, i))));
		}
		EXPECT_GT(peak, 500);
		EXPECT_LE(peak, 32000);
	}

	// The fades: both loops start from silence, the hiss fades out into its loop point.
	const Ref<AudioStreamWAV> crackle = Campfire::make_crackle_stream();
	EXPECT_EQ(clip_sample_at(crackle, 0), 0);
	const Ref<AudioStreamWAV> hiss = Campfire::make_hiss_stream();
	EXPECT_EQ(clip_sample_at(hiss, 0), 0);

	// The munch's first sample from the first draw of its generator: n·(0.55 + 1.4·0.18), no decay yet.
	std::mt19937 rng(91732u);
	const float n = rand_range(rng, -0.5f, 0.5f);
	const Ref<AudioStreamWAV> munch = Campfire::make_eat_stream();
	// With n at most 0.5 in size the sum is at most 0.802 · 0.5 = 0.401, so the clamp doesn't bite
	// and the sample stays within ±4812. The cast cuts toward zero. One extra draw ahead of n in
	// the clip's generator would shift the sample and break this.
	EXPECT_EQ(clip_sample_at(munch, 0), int16_t(std::clamp(0.55f * n + 1.4f * (0.18f * n), -1.0f, 1.0f) * 12000.0f));
	// It dies away: the last 10 ms hold less than a tenth of the first 10 ms.
	int head = 0;
	int tail = 0;
	// 220 samples at 22050 Hz are 9.98 ms. The tail is read backward from the last index, 4850.
	for (int i = 0; i < 220; i++) {
		head = std::max(head, std::abs(int(clip_sample_at(munch, i))));
		tail = std::max(tail, std::abs(int(clip_sample_at(munch, 4850 - i))));
	}
	EXPECT_LT(10 * tail, head);
}

TEST_F(CampfireTest, ADryFireCracklesQuietlyAndFlickers) {
	add_sky();
	add_fire();
	ASSERT_NE(fire->crackle_player, nullptr);
	EXPECT_TRUE(fire->crackle_player->is_playing());
	EXPECT_FLOAT_EQ(fire->crackle_player->get_volume_db(), -20.0f);
	EXPECT_EQ(fire->crackle_player->get_max_distance(), 24.0f);
	EXPECT_FALSE(fire->hiss_player->is_playing());
	EXPECT_FLOAT_EQ(fire->hiss_player->get_volume_db(), -60.0f);
	for (int k = 0; k < 40; k++) {
		// Forty looks 7 frames apart span 280 frames, about 4.7 s, so the sines are met at many
		// different phases.
		step(7);
		SCOPED_TRACE(k);
		EXPECT_FALSE(fire->steam->is_emitting());
		EXPECT_FALSE(fire->snow_drifts->is_visible());
		EXPECT_FALSE(fire->hiss_player->is_playing());
		EXPECT_NEAR(fire->crackle_player->get_volume_db(), -20.0f, 1e-4f);
		const float energy = fire->fire_light->get_param(Light3D::PARAM_ENERGY);
		EXPECT_NEAR(energy, dry_energy(fire->time), 1e-5f);
		EXPECT_GE(energy, 1.55f * 0.84f - 1e-5f);
		EXPECT_LE(energy, 1.55f);
		EXPECT_NEAR(fire->flame->get_scale().x, dry_flame_width(fire->time), 1e-5f);
	}
	EXPECT_TRUE(fire->is_in_group("interactables"));
}

TEST_F(CampfireTest, TheFlameRampHoldsExactlyItsThreeColours) {
	add_fire();
	const Ref<Gradient> ramp = fire->flame->get_color_ramp();
	ASSERT_TRUE(ramp.is_valid());
	ASSERT_EQ(ramp->get_point_count(), 3);
	EXPECT_EQ(ramp->get_offset(0), 0.0f);
	EXPECT_EQ(ramp->get_color(0), Color(1, 0.85f, 0.35f, 1));
	EXPECT_EQ(ramp->get_offset(1), 0.55f);
	EXPECT_EQ(ramp->get_color(1), Color(1, 0.45f, 0.1f, 0.8f));
	EXPECT_EQ(ramp->get_offset(2), 1.0f);
	EXPECT_EQ(ramp->get_color(2), Color(0.5f, 0.12f, 0.03f, 0));
}

TEST_F(CampfireTest, RainDampsTheFireRaisesSteamAndFadesTheHissIn) {
	add_sky();
	add_fire();
	// Set to full at one stroke; the fire eases its own rain_mix toward it, so the hiss and steam
	// limits are crossed on different frames.
	sky->rain_amount = 1.0f;
	bool steamed = false;
	bool hissed = false;
	for (int k = 0; k < 60 * 12; k++) {
		step();
		// Steam and hiss follow the eased rain, each from its own threshold.
		EXPECT_EQ(fire->steam->is_emitting(), fire->rain_mix > 0.28f) << k;
		// Checked in one direction only: below 0.12 the hiss may still be playing, as the dry
		// spell at the end of this test shows.
		if (fire->rain_mix > 0.12f) {
			EXPECT_TRUE(fire->hiss_player->is_playing()) << k;
		}
		steamed = steamed || fire->steam->is_emitting();
		hissed = hissed || fire->hiss_player->is_playing();
	}
	EXPECT_TRUE(steamed);
	EXPECT_TRUE(hissed);
	// Twelve seconds of full rain: the eased rain is within 1e-11 of 1.
	EXPECT_NEAR(fire->rain_mix, 1.0f, 1e-6f);
	// Read after the loop, so the formulas use the same clock as the last frame's light and flame.
	const float t = fire->time;
	// Full rain leaves 0.769 of the dry light and 0.7525 of the flame's size. The crackle rises by
	// 3.85 dB from −20 to −16.15, while the hiss climbs from −60 to −9.
	EXPECT_NEAR(fire->fire_light->get_param(Light3D::PARAM_ENERGY), 0.769f * dry_energy(t), 1e-5f);
	EXPECT_NEAR(fire->flame->get_scale().x, 0.7525f * dry_flame_width(t), 1e-5f);
	EXPECT_NEAR(fire->flame->get_scale().y, 0.7525f * (1.0f + 0.1f * std::sin(6.4f * t)), 1e-5f);
	EXPECT_NEAR(fire->hiss_player->get_volume_db(), -9.0f, 0.01f);
	EXPECT_NEAR(fire->crackle_player->get_volume_db(), -16.15f, 0.01f);

	// Dry again: the hiss fades toward silence but keeps playing.
	sky->rain_amount = 0.0f;
	step(60 * 12);
	EXPECT_FALSE(fire->steam->is_emitting());
	EXPECT_TRUE(fire->hiss_player->is_playing());
	EXPECT_LT(fire->hiss_player->get_volume_db(), -55.0f);
}

TEST_F(CampfireTest, SnowPilesTheDriftsAboveTwoTenths) {
	add_sky();
	add_fire();
	struct Case {
		float snow;
		bool shown;
		float height;
	};
	// The height is 0.35 + 0.65 · snow with the snow capped at 1: 0.21 gives 0.4865, and 1.5 gives
	// 1.0 just as 1.0 does. At exactly 0.2 the drifts are still hidden, though their height is
	// already 0.48.
	const Case cases[] = { { 0.2f, false, 0.48f }, { 0.21f, true, 0.4865f }, { 1.0f, true, 1.0f }, { 1.5f, true, 1.0f }, { 0.0f, false, 0.35f } };
	for (const Case &c : cases) {
		sky->snow_amount = c.snow;
		// One frame is enough because the drifts take the snow amount at once, unlike the eased
		// rain. The last row, 0 after 1.5, shows the same on the way down.
		step();
		EXPECT_EQ(fire->snow_drifts->is_visible(), c.shown) << c.snow;
		EXPECT_NEAR(fire->snow_drifts->get_scale().y, c.height, 1e-5f) << c.snow;
	}
	EXPECT_EQ(fire->snow_drifts->get_child_count(), 3);
	EXPECT_NEAR(Object::cast_to<Node3D>(fire->snow_drifts->get_child(1))->get_position().x, -0.963f, 1e-3f);
	EXPECT_NEAR(Object::cast_to<Node3D>(fire->snow_drifts->get_child(2))->get_position().z, -1.234f, 1e-3f);
}

TEST_F(CampfireTest, WithoutASkyTheFireStaysDryAndTheDriftsHidden) {
	add_fire();
	step(120);
	EXPECT_EQ(fire->rain_mix, 0.0f);
	EXPECT_FALSE(fire->snow_drifts->is_visible());
	// The height that zero snow gives, so a fire without a sky behaves as on a day without snow.
	EXPECT_NEAR(fire->snow_drifts->get_scale().y, 0.35f, 1e-6f);
	EXPECT_FALSE(fire->steam->is_emitting());
}

TEST_F(CampfireTest, StartingARoastSkewersAMarshmallowAndFlaresTheFire) {
	add_sky();
	add_director();
	// 1.5 m from the fire, well inside the 5 m beyond which the marshmallow drops, so the roast
	// outlasts the 181 frames stepped below.
	add_player(Vector3(-8.6f, 0.4f, -12.0f));
	add_fire();
	step();
	EXPECT_EQ(String(fire->call("get_prompt")), String::utf8("按 E 烤棉花糖"));
	// Counted before the press, so restarts during set-up don't matter.
	const uint64_t restarts = fire->embers->_standin_get_restart_count();
	fire->call("interact", Vector3());
	EXPECT_EQ(int(fire->call("get_roast_state")), 1);
	EXPECT_TRUE(bool(fire->call("get_roast_visible")));
	EXPECT_EQ(last_hint(), String::utf8("串上棉花糖 · 在火苗上慢慢转，金黄时按 E 吃掉"));
	EXPECT_FLOAT_EQ(director->hints.back().second, 3.6f);
	EXPECT_FLOAT_EQ(fire->crackle_player->get_volume_db(), -8.0f);
	EXPECT_FLOAT_EQ(fire->flare, 0.9f);
	EXPECT_EQ(fire->embers->_standin_get_restart_count(), restarts + 1);
	EXPECT_TRUE(director->events.empty());

	// The flare at its peak in the first frame, gone after 0.9 s; the crackle eases back.
	step();
	// The share of the flare that is left. The light's gain follows its square and the flame's
	// height follows it directly: at l = 1 the factors are 2.15 and 1.8, at l = 0.5 they are
	// 1.2875 and 1.4.
	const float l = fire->flare / 0.9f;
	EXPECT_NEAR(fire->fire_light->get_param(Light3D::PARAM_ENERGY), dry_energy(fire->time) * (1.0f + 1.15f * l * l), 1e-5f);
	EXPECT_NEAR(fire->flame->get_scale().y, (1.0f + 0.8f * l) * (1.0f + 0.1f * std::sin(6.4f * fire->time)), 1e-5f);
	step(60);
	// 61 frames are past the flare's 0.9 s. It has to stop at exactly 0: a negative rest would
	// brighten the light again through the square.
	EXPECT_EQ(fire->flare, 0.0f);
	EXPECT_NEAR(fire->fire_light->get_param(Light3D::PARAM_ENERGY), dry_energy(fire->time), 1e-5f);
	step(120);
	EXPECT_NEAR(fire->crackle_player->get_volume_db(), -20.0f, 0.05f);

	// The prompt follows the stage.
	struct Case {
		float time;
		const char *prompt;
	};
	// Both limits belong to the later stage: 3.0 is already golden and 6.5 already burnt. No step
	// runs between writing the time and reading the prompt, so the time can't slip over a limit.
	const Case cases[] = { { 2.99f, "按 E 取下棉花糖" }, { 3.0f, "按 E 吃掉棉花糖" }, { 6.49f, "按 E 吃掉棉花糖" }, { 6.5f, "按 E 取下烤糊的棉花糖" } };
	for (const Case &c : cases) {
		fire->roast_time = c.time;
		EXPECT_EQ(String(fire->call("get_prompt")), String::utf8(c.prompt)) << c.time;
	}
}

TEST_F(CampfireTest, TheRoastTimeDecidesRawGoldenOrBurnt) {
	add_sky();
	add_director();
	add_player(Vector3(-8.6f, 0.4f, -12.0f));
	add_fire();
	struct Case {
		float time;
		const char *hint;
		int golden;
		int burnt;
		int events;
		float pitch;
	};
	// The counts are running totals, because one fire serves all the rows: golden reaches 2 at
	// 6.49 and stays there. The raw row at the end shows the pitch going back to 1.0 after the
	// burnt 0.68.
	const Case cases[] = {
		{ 2.99f, "还有点生，奶香奶香的", 0, 0, 0, 1.0f },
		{ 3.0f, "外焦里软，甜！", 1, 0, 1, 1.0f },
		{ 6.49f, "外焦里软，甜！", 2, 0, 2, 1.0f },
		{ 6.5f, "烤糊了，苦……", 2, 1, 2, 0.68f },
		{ 30.0f, "烤糊了，苦……", 2, 2, 2, 0.68f },
		{ 0.0f, "还有点生，奶香奶香的", 2, 2, 2, 1.0f },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.time);
		fire->call("interact", Vector3());
		step();
		// Written after the step, so the press judges exactly this time. One more frame would turn
		// 2.99 into about 3.007, which is golden.
		fire->roast_time = c.time;
		fire->call("interact", Vector3());
		EXPECT_EQ(last_hint(), String::utf8(c.hint));
		EXPECT_FLOAT_EQ(director->hints.back().second, 2.8f);
		EXPECT_EQ(int(fire->call("get_golden_count")), c.golden);
		EXPECT_EQ(int(fire->call("get_burnt_count")), c.burnt);
		EXPECT_EQ(director->count("on_marshmallow_roasted"), c.events);
		EXPECT_TRUE(fire->eat_player->is_playing());
		EXPECT_FLOAT_EQ(fire->eat_player->get_pitch_scale(), c.pitch);
		EXPECT_EQ(int(fire->call("get_roast_state")), 0);
		EXPECT_EQ(float(fire->call("get_roast_time")), 0.0f);
		EXPECT_EQ(int(fire->call("get_roast_stage")), 0);
		EXPECT_FALSE(bool(fire->call("get_roast_visible")));
		EXPECT_FALSE(fire->roast_smoke->is_emitting());
		// A golden roast reports after its hint; the others only hint.
		const bool golden = c.time >= 3.0f && c.time < 6.5f;
		const std::vector<std::string> &calls = director->calls;
		ASSERT_GE(calls.size(), 2u);
		EXPECT_EQ(calls.back(), golden ? "on_marshmallow_roasted" : "flash_hint");
		// After a golden roast this is the hint for eating. Otherwise it is the hint from the
		// press that skewered the marshmallow, since eating adds a single call.
		EXPECT_EQ(calls[calls.size() - 2], "flash_hint");
	}
}

TEST_F(CampfireTest, TheMarshmallowBrownsPuffsAndSmokesOverTime) {
	add_fire();
	fire->interact(Vector3());
	struct Case {
		float time;
		Color albedo;
		float puff;
		bool smoking;
	};
	// The golden colour holds from 3.0 through 5.61, and smoke starts just past 5.6 as a warning
	// before the burnt limit of 6.5. At 7.5 the colour is halfway to the char: red is (0.86 +
	// 0.17) / 2 = 0.515. By 8.5 it is fully charred and changes no more.
	const Case cases[] = {
		{ 1.5f, Color(0.915f, 0.76f, 0.57f), 1.05f, false },
		{ 3.0f, Color(0.86f, 0.58f, 0.28f), 1.1f, false },
		{ 5.6f, Color(0.86f, 0.58f, 0.28f), 1.1f, false },
		{ 5.61f, Color(0.86f, 0.58f, 0.28f), 1.1f, true },
		{ 7.5f, Color(0.515f, 0.35f, 0.185f), 1.1f, true },
		{ 8.5f, Color(0.17f, 0.12f, 0.09f), 1.1f, true },
		{ 20.0f, Color(0.17f, 0.12f, 0.09f), 1.1f, true },
	};
	const float dt = 1.0f / 60.0f;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.time);
		// Set one frame short, because the step adds 1/60 s before it colours the marshmallow.
		fire->roast_time = c.time - dt;
		step();
		ASSERT_NEAR(fire->roast_time, c.time, 1e-5f);
		const Color albedo = fire->marshmallow_material->get_albedo();
		EXPECT_NEAR(albedo.r, c.albedo.r, 1e-4f);
		EXPECT_NEAR(albedo.g, c.albedo.g, 1e-4f);
		EXPECT_NEAR(albedo.b, c.albedo.b, 1e-4f);
		EXPECT_EQ(albedo.a, 1.0f);
		EXPECT_NEAR(fire->marshmallow->get_scale().x, c.puff, 1e-5f);
		EXPECT_NEAR(fire->marshmallow->get_scale().y, 0.9f * c.puff, 1e-5f);
		EXPECT_EQ(fire->roast_smoke->is_emitting(), c.smoking);
	}
	// The bob of 1.5 cm runs on the fire's clock, not on roast_time, so overwriting the roast time
	// leaves it alone.
	EXPECT_NEAR(fire->marshmallow->get_position().y, 0.015f * std::sin(5.3f * fire->time), 1e-6f);
}

TEST_F(CampfireTest, TheStickReachesFromTheMarshmallowTowardTheHands) {
	add_director();
	add_player(Vector3(-8.6f, 0.4f, -10.0f));
	add_fire();
	fire->interact(Vector3());
	struct Case {
		Vector3 hands;
		// The distance to the hands less 0.18 m, held between 0.45 and 1.6: 1.0 gives 0.82, 0.63
		// gives 0.45 and 1.78 gives 1.6. A distance of 0.3 is raised to 0.45, and 4.24 is cut to
		// 1.6.
		float length;
	};
	// Offsets of the hands from the tip over the flames.
	const Case cases[] = {
		{ Vector3(1.0f, 0, 0), 0.82f },
		{ Vector3(0, 0.6f, -0.8f), 0.82f },
		{ Vector3(0, 0, 0.63f), 0.45f },
		{ Vector3(0.3f, 0, 0), 0.45f },
		{ Vector3(0, 0, 1.78f), 1.6f },
		{ Vector3(-3.0f, 0, 3.0f), 1.6f },
		// Hands within 0.2 m of the tip: the stick points up and out toward +Z.
		{ Vector3(0.1f, 0, 0), 0.8398f },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.hands.x + 10 * c.hands.z);
		put_hands(tip() + c.hands);
		step();
		EXPECT_TRUE(fire->roast_rig->get_global_position().is_equal_approx(tip()));
		const Transform3D stick = fire->stick->get_transform();
		// 0.04 is 0.2 squared. For hands this close the direction (0, 0.2, 1) takes over; it is
		// 1.0198 long, which gives a stick of 1.0198 − 0.18 = 0.8398.
		const Vector3 d = c.hands.length_squared() < 0.04f ? Vector3(0, 0.2f, 1) : c.hands;
		const Vector3 axis = stick.basis.get_column(1);
		EXPECT_NEAR(axis.length(), c.length, 1e-4f);
		EXPECT_TRUE(axis.normalized().is_equal_approx(d.normalized()));
		// The basis' Y column carries the length, and the origin lies half that length along the
		// stick, so its near end stays at the marshmallow however long it gets.
		EXPECT_TRUE(stick.origin.is_equal_approx(d.normalized() * (0.5f * c.length)));
		// The stick stays round: its other two axes keep unit length.
		EXPECT_NEAR(stick.basis.get_column(0).length(), 1.0f, 1e-4f);
		EXPECT_NEAR(stick.basis.get_column(2).length(), 1.0f, 1e-4f);
	}
	// The farthest hands above are 4.24 m away, still too near to drop the marshmallow.
	EXPECT_EQ(fire->get_roast_state(), 1);
}

TEST_F(CampfireTest, WalkingAwayDropsTheMarshmallowIntoTheFire) {
	add_director();
	add_player(Vector3(-8.6f, 0.4f, -10.0f));
	add_fire();
	fire->call("interact", Vector3());
	// Golden if it were eaten, so the zero counts below show that a dropped marshmallow isn't
	// scored.
	fire->roast_time = 4.0f;
	put_hands(tip() + Vector3(0, 0, 5.0f));
	step();
	// At exactly 5.0 m the roast goes on; the drop needs more than that.
	EXPECT_EQ(fire->get_roast_state(), 1);
	put_hands(tip() + Vector3(0, 0, 5.01f));
	step();
	EXPECT_EQ(int(fire->call("get_roast_state")), 0);
	EXPECT_EQ(float(fire->call("get_roast_time")), 0.0f);
	EXPECT_FALSE(bool(fire->call("get_roast_visible")));
	EXPECT_FALSE(fire->roast_smoke->is_emitting());
	EXPECT_EQ(last_hint(), String::utf8("你走远了，棉花糖掉进火里"));
	EXPECT_FLOAT_EQ(director->hints.back().second, 2.4f);
	EXPECT_FALSE(fire->eat_player->is_playing());
	EXPECT_EQ(fire->get_golden_count() + fire->get_burnt_count(), 0);
	EXPECT_TRUE(director->events.empty());
	// The next E starts afresh.
	fire->call("interact", Vector3());
	EXPECT_EQ(fire->get_roast_state(), 1);
	EXPECT_EQ(fire->get_roast_time(), 0.0f);
}

TEST_F(CampfireTest, WithoutAPlayerTheStickPointsAlongZAndNothingDrops) {
	add_director();
	add_fire();
	fire->interact(Vector3());
	// 600 frames are 10 s, past the burnt limit of 6.5, hence stage 2. Burning alone doesn't end a
	// roast.
	step(600);
	EXPECT_EQ(fire->get_roast_state(), 1);
	EXPECT_EQ(fire->get_roast_stage(), 2);
	const Transform3D stick = fire->stick->get_transform();
	// With no hands to follow, the stick lies level along +Z as if they were 1 m away: 1 − 0.18 =
	// 0.82. Hands too close to the tip give a raised direction instead.
	EXPECT_TRUE(stick.basis.get_column(1).is_equal_approx(Vector3(0, 0, 0.82f)));
	EXPECT_TRUE(stick.origin.is_equal_approx(Vector3(0, 0, 0.41f)));
	// A player who turns up later is found and then followed.
	add_player(Vector3(-8.6f, 0.4f, -12.0f));
	put_hands(tip() + Vector3(1, 0, 0));
	// A single frame has to be enough, so the fire must keep looking for a player after it has
	// entered the tree.
	step();
	EXPECT_TRUE(fire->stick->get_transform().basis.get_column(1).is_equal_approx(Vector3(0.82f, 0, 0)));
}

TEST_F(CampfireTest, TheFireStandsOnTheTerrainAndTheMainSceneSetsItAtTheCamp) {
	// Has to be in the tree before the fire, which settles as it is added: the 5.0 asked for below
	// gives way to the ground's height plus 0.03.
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	add_fire(Vector3(-8.6f, 5.0f, -13.5f));
	EXPECT_FLOAT_EQ(fire->get_global_position().y, terrain->height_at(-8.6f, -13.5f) + 0.03f);
	EXPECT_TRUE(fire->get_interact_pos().is_equal_approx(fire->get_global_position() + Vector3(0, 0.35f, 0)));

	const ScenePlacement placed = main_scene_placement<Campfire>("Campfire");
	ASSERT_TRUE(placed.found);
	// At the camp, within a few metres of the map's camp mark (-8.6, -13.5), inland of the beach's shells.
	EXPECT_LT(Vector2(placed.position.x, placed.position.z).distance_to(Vector2(-8.6f, -13.5f)), 3.0f);
	EXPECT_NEAR(placed.position.y, terrain->height_at(placed.position.x, placed.position.z) + 0.03f, 0.005f);
	EXPECT_GT(placed.position.y, terrain->water_level + 0.25f);
	// Every usable of the scene keeps the fire's reach clear, the camp's cat too.
	EXPECT_EQ(usables_too_close("Campfire"), std::vector<std::string>());
}

// The player uses the fire with E, as in the game: first press skewers, the second eats.
class CampfirePlayerTest : public PlayerTest {};

TEST_F(CampfirePlayerTest, ThePlayerRoastsWithTheInteractKey) {
	register_director_probe();
	WildlifeDirectorProbe *director = add_director_probe(scene_root());
	add_floor(0, 0, 0);
	Campfire *fire = memnew(Campfire);
	fire->set_name("Campfire");
	fire->set_position(Vector3(0, 0, -1.5f));
	scene_root()->add_child(fire);
	add_player(Vector3(0, 0, 0));
	step(2);
	EXPECT_EQ(player->interact_target, fire);
	press(KEY_E);
	step(1);
	// Released before the next press, so the second E counts as a new press and not as a key still
	// held.
	press(KEY_E, false);
	step(1);
	EXPECT_EQ(fire->get_roast_state(), 1);
	// Far enough from both 3.0 and 6.5 that the frames stepped around the press can't change the
	// outcome.
	fire->roast_time = 4.0f;
	press(KEY_E);
	step(1);
	press(KEY_E, false);
	step(1);
	EXPECT_EQ(fire->get_golden_count(), 1);
	EXPECT_EQ(director->count("on_marshmallow_roasted"), 1);
}
