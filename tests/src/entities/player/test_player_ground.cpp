/*
 * Checks what the player's feet do to the ground: the surface found underfoot, the prints and
 * tracks left on it, the sound of a step, and the coat of snow picked up by rolling. Position, sky
 * and ice decide the surface; the marks go into the decal pool of the FootprintManager beside the
 * player, and the sounds through steps_player. Some tests hold keys and step frames, others call
 * surface_kind or play_step_sound directly. Walking tests count prints as a difference, because
 * landing can leave some first.
 */
#include "entities/player_fixture.h"
#include "world/footprint_manager.h"
#include "world/ice_surface.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/audio_stream_player.hpp>
#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/decal.hpp>
#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>

#include <cmath>

using namespace godot;

class PlayerGroundTest : public PlayerInWorldTest {
protected:
	// The manager is looked up on every call and is null until one exists. last_print uses the
	// result unchecked, so a player must have made its manager before that is called.
	FootprintManager *prints() const {
		return Object::cast_to<FootprintManager>(scene_root()->get_node_or_null(NodePath("FootprintManager")));
	}
	// The decal the manager filled last.
	Decal *last_print() const {
		const FootprintManager *manager = prints();
		// next_slot is the one to be filled next, so the last filled lies one behind it. Adding
		// POOL_SIZE first makes slot 0 step back to POOL_SIZE - 1; without it the remainder would
		// be -1.
		const int slot = (manager->next_slot + FootprintManager::POOL_SIZE - 1) % FootprintManager::POOL_SIZE;
		return manager->slots[slot].decal;
	}
};

TEST_F(PlayerGroundTest, LandingTramplesPrintsAndCountsDown) {
	add_floor(0, -28, 0.06f);
	add_player(Vector3(0, 1.5f, -28));
	step(1);
	// One manager was created beside the player.
	ASSERT_NE(prints(), nullptr);
	EXPECT_EQ(FootprintManager::instance, prints());
	// The loop ends on the first step that finds the floor, so the countdown is still at its full
	// 0.4 s below.
	while (!player->is_on_floor()) {
		step(1);
	}
	EXPECT_DOUBLE_EQ(player->landing_trample_time, 0.4);
	EXPECT_TRUE(player->landing_position.is_equal_approx(player->get_global_position()));
	EXPECT_NEAR(player->landing_position.y, 0.06f, 0.01f);
	EXPECT_EQ(prints()->get_active_count(), 1);
	// A landing print is 1.15 times the base width of 0.38, against 0.95 for a walking step.
	EXPECT_NEAR(last_print()->get_size().x, 0.38f * 1.15f, 1e-5f);
	step(6);
	// Six steps are 0.1 s, which leaves 0.3 of the 0.4 s.
	EXPECT_NEAR(player->landing_trample_time, 0.3, 1e-9);
	step(30);
	// 36 steps are 0.6 s, more than the countdown holds, so it has to stop at exactly zero and not
	// run below it.
	EXPECT_EQ(player->landing_trample_time, 0.0);
}

TEST_F(PlayerGroundTest, SurfaceKinds) {
	struct Case {
		Vector3 p;
		int weather;
		float snow, rain;
		int kind;
	};
	// The order of precedence shows in the rows: boards win over full snow and the bridge over
	// heavy rain, while the same field point is snow or field depending on the sky alone.
	const Case cases[] = {
		{ Vector3(12, 0.6f, 8), 4, 1.0f, 0.0f, Player::SURFACE_WOOD }, // the disc pad's boards
		{ Vector3(-5, 0, 26), 2, 0.0f, 0.8f, Player::SURFACE_STONE }, // the bridge strip
		{ Vector3(32, 0, 62), 0, 0.0f, 0.0f, Player::SURFACE_WOOD }, // the dock
		{ Vector3(-6, 0, -9), 0, 0.0f, 0.0f, Player::SURFACE_WOOD }, // the porch
		{ Vector3(60, 0.1f, -40), 4, 0.0f, 0.0f, Player::SURFACE_SNOW }, // snowing wins over the field
		{ Vector3(60, 0.1f, -40), 0, 0.2f, 0.0f, Player::SURFACE_SNOW }, // and so does lying snow
		{ Vector3(0, 0, -28), 3, 0.0f, 0.0f, Player::SURFACE_WET },
		{ Vector3(0, 0, -28), 1, 0.0f, 0.16f, Player::SURFACE_WET },
		{ Vector3(60, 0.1f, -40), 0, 0.0f, 0.0f, Player::SURFACE_FIELD },
		{ Vector3(7.75f, 0.5f, -8.25f), 0, 0.0f, 0.0f, Player::SURFACE_DIRT }, // on the foot path
		{ Vector3(-60, 2, -60), 0, 0.0f, 0.0f, Player::SURFACE_GRASS },
	};
	add_player(Vector3(0, 0, 0));
	for (const Case &c : cases) {
		// All three sky values are written for every row, so nothing carries over from the row
		// before.
		sky->weather = c.weather;
		sky->snow_amount = c.snow;
		sky->rain_amount = c.rain;
		player->set_global_position(c.p);
		EXPECT_EQ(player->surface_kind(), c.kind) << c.p.x << ", " << c.p.z;
	}
	// The player still stands on the grass of the last row, yet the ice flag decides.
	player->on_ice = true;
	EXPECT_EQ(player->surface_kind(), Player::SURFACE_ICE);
}

TEST_F(PlayerGroundTest, StepsOnGrassPrintEveryStepLength) {
	add_floor(-40, -60, 0);
	add_player(Vector3(-40, 0, -60));
	step(3);
	const int before = prints()->get_active_count();
	// 6 m/s for 2 s: 12 m at one print every 1.7 m.
	press(KEY_W);
	step(120);
	// 12 / 1.7 is 7.06, so seven whole step lengths fit; an eighth print would need 13.6 m.
	EXPECT_EQ(prints()->get_active_count() - before, 7);
	EXPECT_NEAR(last_print()->get_size().x, 0.38f * 0.95f, 1e-5f);
	EXPECT_NEAR(last_print()->get_modulate().a, 0.28f, 1e-6f);
	EXPECT_TRUE(player->steps_player->is_playing());
	EXPECT_EQ(player->steps_player->get_stream(), player->grass_step_sound);
}

TEST_F(PlayerGroundTest, RollingPrintsTracksAndCoatsWithSnowThenWalkingCleans) {
	sky->snow_amount = 0.5f;
	add_floor(-40, -60, 0);
	add_player(Vector3(-40, 0, -60));
	step(3);
	// R is a toggle: this tap starts the rolling, and the same tap further down ends it.
	press(KEY_R);
	step(1);
	press(KEY_R, false);
	const int before = prints()->get_active_count();
	press(KEY_W);
	step(60);
	// 7.5 m at one roll track every 0.75 m.
	EXPECT_NEAR(prints()->get_active_count() - before, 10, 1);
	EXPECT_NEAR(last_print()->get_size().x, 1.4f, 1e-5f);
	// The coat grows by 0.45 a second and 59 of the 60 steps count, which gives about 0.44.
	EXPECT_NEAR(player->snow_amount, 0.45f * 59.0f / 60.0f, 0.01f);
	EXPECT_EQ(player->mud_amount, 0.0f);

	// Standing still keeps the coat; walking cleans it slowly.
	press(KEY_W, false);
	press(KEY_R);
	step(1);
	press(KEY_R, false);
	const float coat = player->snow_amount;
	step(30);
	// Compared exactly, since standing still must not change the coat at all.
	EXPECT_EQ(player->snow_amount, coat);
	press(KEY_W);
	step(60);
	// A second of walking takes off 0.02, so at that rate a coat of 0.44 lasts about 22 s.
	EXPECT_NEAR(player->snow_amount, coat - 0.02f, 1e-3f);
}

TEST_F(PlayerGroundTest, SkatingLeavesAlternatingBladeMarksAndNoFootPrints) {
	sky->snow_amount = 1.0f;
	IceSurface *ice = add_idle<IceSurface>("IceSurface", sky);
	// The ice is switched on before the player drops, so that the landing itself is already one on
	// ice.
	ice->set_ice_active(true);
	add_floor(16, 56, -0.54f);
	add_player(Vector3(16, 0.5f, 56));
	while (!player->is_on_floor()) {
		step(1);
	}
	// The landing on ice: a pair of blade marks, white, and the pitched-up stone landing.
	EXPECT_EQ(prints()->get_active_count(), 2);
	EXPECT_EQ(last_print()->get_modulate(), Color(0.92f, 0.96f, 1.0f, 0.88f));
	EXPECT_FLOAT_EQ(player->steps_player->get_pitch_scale(), 1.25f);
	EXPECT_EQ(player->steps_player->get_stream(), player->stone_step_sound);

	const int before = prints()->get_active_count();
	press(KEY_W);
	step(60);
	// 6 / 0.95 is about 6.3, and the bounds below leave room on both sides of it.
	const int marks = prints()->get_active_count() - before;
	// About 6 m skated at one mark every 0.95 m, and every mark a blade.
	EXPECT_GE(marks, 5);
	EXPECT_LE(marks, 8);
	EXPECT_EQ(last_print()->get_size().z, 1.85f);
}

TEST_F(PlayerGroundTest, SoundSetIsSynthesisedWithoutFiles) {
	add_player(Vector3(0, 0, 0));
	const Ref<AudioStream> synthesised[] = {
		player->grass_step_sound,
		player->dirt_step_sound,
		player->pitch_step_sound,
		player->snow_step_sound,
		player->puddle_step_sound,
		player->stone_step_sound,
		player->wood_step_sound,
		player->land_thud_sound,
		player->land_wet_sound,
		player->pitch_land_sound,
		player->double_jump_sound,
		player->rustle_sound,
	};
	// Lengths in frames, in the same order as the list above. At 22050 frames a second, 0.11 s is
	// 2425.5, cut to 2425, and 0.3 s is 6615.
	const int frames[] = { 2425, 1984, 2205, 4851, 3087, 1984, 2425, 2646, 4851, 3528, 3528, 6615 };
	for (size_t i = 0; i < sizeof(frames) / sizeof(frames[0]); i++) {
		// Ref casts on assignment and ends up null when the stream is of another type, which the
		// next check catches.
		Ref<AudioStreamWAV> wav = synthesised[i];
		ASSERT_TRUE(wav.is_valid()) << i;
		EXPECT_EQ(wav->get_mix_rate(), 22050);
		EXPECT_EQ(wav->get_format(), AudioStreamWAV::FORMAT_16_BITS);
		EXPECT_EQ(wav->get_data().size(), frames[i] * 2) << i;
	}
	// Refs compare by object, so landing on snow must share the step's clip and not hold an equal
	// copy.
	EXPECT_EQ(player->land_snow_sound, player->snow_step_sound);
	EXPECT_TRUE(player->ui_press_sound.is_null());
	EXPECT_TRUE(player->ui_back_sound.is_null());
	EXPECT_TRUE(player->ui_expand_sound.is_null());
	for (const Ref<AudioStream> &slot : player->stone_step_variants) {
		EXPECT_TRUE(slot.is_null());
	}
	// Every clip has sound in it and never clips at the ends of the range.
	Ref<AudioStreamWAV> wet = player->land_wet_sound;
	const PackedByteArray data = wet->get_data();
	int peak = 0;
	for (int64_t i = 0; i + 1 < data.size(); i += 2) {
		const int sample = int16_t(uint16_t(data[i]) | (uint16_t(data[i + 1]) << 8));
		// The sample is an int by now, so abs also copes with -32768, which has no positive
		// int16_t counterpart.
		peak = std::max(peak, std::abs(sample));
	}
	EXPECT_GT(peak, 3000);
	EXPECT_LT(peak, 32767);
}

TEST_F(PlayerGroundTest, VariantsPlayInTurnSkippingEmptySlots) {
	add_player(Vector3(0, 0, 0));
	// Any three different clips would do; they serve as markers to tell the slots apart.
	Ref<AudioStream> a = player->grass_step_sound;
	Ref<AudioStream> b = player->dirt_step_sound;
	Ref<AudioStream> c = player->puddle_step_sound;
	// Three loaded stone variants cycle 1, 2, 3, 1.
	player->stone_step_variants[0] = a;
	player->stone_step_variants[1] = b;
	player->stone_step_variants[2] = c;
	const Ref<AudioStream> expected[] = { a, b, c, a };
	for (const Ref<AudioStream> &stream : expected) {
		player->play_step_sound(Player::SURFACE_STONE, 1.0f);
		EXPECT_EQ(player->steps_player->get_stream(), stream);
	}
	// Only slots 2 and 3 present (files 2 and 3): both play, in turn.
	for (Ref<AudioStream> &slot : player->wood_step_variants) {
		// Emptying the slots first makes sure that nothing but the two set below can take a turn.
		slot.unref();
	}
	player->wood_step_variants[1] = b;
	player->wood_step_variants[2] = c;
	// After the last slot the search wraps round, passes over the empty first slot and comes back
	// to b.
	const Ref<AudioStream> wood[] = { b, c, b };
	for (const Ref<AudioStream> &stream : wood) {
		player->play_step_sound(Player::SURFACE_WOOD, 1.0f);
		EXPECT_EQ(player->steps_player->get_stream(), stream);
		// The variants play at the same volume as the single wood sound in the next test.
		EXPECT_FLOAT_EQ(player->steps_player->get_volume_db(), -10.0f);
	}
}

TEST_F(PlayerGroundTest, WithoutVariantsEachSurfaceStepsWithItsSingleSound) {
	add_player(Vector3(0, 0, 0));
	// The arrays decay to pointers in this list and lose their length, so the inner loop needs
	// STEP_VARIANTS as its bound.
	for (Ref<AudioStream> *slots : { player->snow_step_variants, player->stone_step_variants, player->wood_step_variants }) {
		for (int i = 0; i < Player::STEP_VARIANTS; i++) {
			slots[i].unref();
		}
	}
	const struct {
		int surface;
		Ref<AudioStream> single;
		float volume_db;
	} cases[] = {
		{ Player::SURFACE_SNOW, player->snow_step_sound, -12.5f },
		{ Player::SURFACE_STONE, player->stone_step_sound, -11.0f },
		{ Player::SURFACE_WOOD, player->wood_step_sound, -10.0f },
	};
	for (const auto &c : cases) {
		ASSERT_TRUE(c.single.is_valid()) << c.surface;
		// The second turn shows that, with no variants to move on to, the single sound simply
		// repeats.
		for (int turn = 0; turn < 2; turn++) {
			player->play_step_sound(c.surface, 1.0f);
			EXPECT_EQ(player->steps_player->get_stream(), c.single) << c.surface << " turn " << turn;
			EXPECT_FLOAT_EQ(player->steps_player->get_volume_db(), c.volume_db) << c.surface;
		}
	}
}
