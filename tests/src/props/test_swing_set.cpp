/*
 * Checks a rideable swing by driving it two ways: the fixture's frame() advances the swing alone
 * by a fixed slice of time, while step() runs the whole scene so that keys, player and swing act
 * on one another. Most tests build a floor, player, director and swing, call interact() to start
 * the ride, then read the swing's angle, pump and creak countdown next to the player's seat and
 * the calls the director logged. The ride belongs to the swing, but it lasts only while the
 * player's sitting flag stays set. The remaining tests cover the generated creak sound, the beads
 * that glow at night, and the place the main scene gives the swing.
 */
#include "entities/player_fixture.h"
#include "props/swing_set.h"
#include "scene_reach.h"
#include "wildlife_test_support.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>

#include <cmath>

using namespace godot;

class SwingSetTest : public PlayerTest {
protected:
	// Both pointers stay null until their helper has run. The nodes belong to the scene tree once
	// added, so the fixture does not free them.
	SwingSet *swing = nullptr;
	WildlifeDirectorProbe *director = nullptr;

	// Position and yaw are set before add_child, because entering the tree runs the node's setup,
	// which reads the position to find the ground under it.
	SwingSet *add_swing(const Vector3 &p_position, float p_yaw = 0.0f) {
		swing = memnew(SwingSet);
		swing->set_name("Swing");
		swing->set_position(p_position);
		swing->set_rotation(Vector3(0, p_yaw, 0));
		scene_root()->add_child(swing);
		return swing;
	}
	// A floor at height 0, the player 1.5 m in front of a swing at (4, 0, 6), and a director.
	void add_ride(float p_yaw = 0.0f) {
		// The swing goes in last, so the floor, player and director are already in the tree when
		// it is set up.
		add_floor(4, 6, 0.0f);
		add_player(Vector3(4.0f, 0.0f, 7.5f));
		director = add_director_probe(scene_root());
		add_swing(Vector3(4, 0, 6), p_yaw);
		step(2);
	}
	// One 1/60 s frame of the swing alone.
	void frame() { swing->advance(1.0f / 60.0f); }
	// Frames until the creak countdown is wound up again (a chance came).
	int frames_to_next_chance() {
		// The countdown only falls between chances, so a rise marks the frame that wound it up
		// again. The 999 frames are about 16.6 s, far beyond the longest gap of 3.788 s; -1 means
		// no chance came.
		for (int n = 1; n < 1000; n++) {
			const float before = swing->creak_timer;
			frame();
			if (swing->creak_timer > before) {
				return n;
			}
		}
		return -1;
	}
};

TEST_F(SwingSetTest, BuildsOnTheTerrainWithItsPivotBeadsAndCreak) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	add_swing(Vector3(-6.0f, 5.0f, -15.0f));
	// The height of 5 given above is replaced by the ground's height plus 2 cm, while x and z are
	// kept.
	EXPECT_FLOAT_EQ(swing->get_global_position().y, terrain->height_at(-6.0f, -15.0f) + 0.02f);
	EXPECT_TRUE(swing->is_in_group("interactables"));
	EXPECT_TRUE(swing->is_processing());
	// These go through call() by name, which also proves that the methods are bound for callers
	// that know the swing only as an object.
	EXPECT_EQ(String(swing->call("get_prompt")), String::utf8("按 E 荡秋千"));
	EXPECT_EQ(Vector3(swing->call("get_interact_pos")), swing->get_global_position() + Vector3(0, 1.15f, 0));
	EXPECT_FLOAT_EQ(float(swing->call("get_interact_distance")), 2.8f);
	EXPECT_FALSE(bool(swing->call("requires_line_of_sight")));
	EXPECT_TRUE(bool(swing->call("is_creak_ready")));
	EXPECT_FALSE(bool(swing->call("is_ridden")));

	ASSERT_NE(swing->pivot, nullptr);
	EXPECT_EQ(swing->pivot->get_name(), StringName("SwingPivot"));
	EXPECT_EQ(swing->pivot->get_position(), Vector3(0, 2.6f, 0));
	EXPECT_EQ(swing->pivot->get_child_count(), 5);
	for (int i = 0; i < SwingSet::GLOW_COUNT; i++) {
		MeshInstance3D *glow = Object::cast_to<MeshInstance3D>(swing->get_node_or_null(NodePath(String("SwingGlow") + String::num_int64(i))));
		ASSERT_NE(glow, nullptr) << i;
		EXPECT_FALSE(glow->is_visible());
		// Integer division picks the row and the remainder picks the side: bead 3 sits in row 1,
		// at height 1.15 + 0.42 = 1.57, on the +1.08 side.
		EXPECT_TRUE(glow->get_position().is_equal_approx(Vector3(0, 1.15f + 0.42f * (i / 2), i % 2 == 0 ? -1.08f : 1.08f))) << i;
		// All beads share one material, so a change to it shows on every bead at once.
		EXPECT_EQ(glow->get_mesh()->surface_get_material(0), swing->glow_material);
	}
	AudioStreamPlayer3D *creak = Object::cast_to<AudioStreamPlayer3D>(swing->get_node_or_null(NodePath("SwingCreak")));
	ASSERT_NE(creak, nullptr);
	EXPECT_EQ(creak, swing->creak_player);
	EXPECT_FLOAT_EQ(creak->get_volume_db(), -19.0f);
	EXPECT_FLOAT_EQ(creak->get_max_distance(), 22.0f);
	EXPECT_FALSE(creak->is_playing());
	// Seven frame pieces, the pivot, six beads and the creak.
	EXPECT_EQ(swing->get_child_count(), 7 + 1 + 6 + 1);
}

TEST_F(SwingSetTest, TheCreakClipIsFixedAndShaped) {
	Ref<AudioStreamWAV> clip = SwingSet::make_creak_clip();
	ASSERT_TRUE(clip.is_valid());
	// 0.45 s at 22050 samples a second is 9922.5, cut to 9922.
	EXPECT_EQ(clip_length(clip), 9922);
	EXPECT_EQ(clip->get_mix_rate(), 22050);
	EXPECT_FALSE(clip->is_stereo());
	EXPECT_EQ(clip->get_format(), AudioStreamWAV::FORMAT_16_BITS);
	EXPECT_EQ(clip->get_loop_mode(), AudioStreamWAV::LOOP_DISABLED);
	EXPECT_EQ(clip_sample_at(clip, 0), 0);
	// Sample 1000 (past the attack, before the release), worked by hand from the recipe.
	float low = 0.0f;
	float s = 0.0f;
	for (int i = 0; i <= 1000; i++) {
		// The noise depends on the sample index alone, not on the value before it. The unsigned
		// product wraps, and the low 15 bits are mapped to -0.5..0.5: index 0 gives 12345 / 32767
		// - 0.5, about -0.123.
		const float n = static_cast<float>((1103515245u * static_cast<uint32_t>(i) + 12345u) & 0x7FFFu) / 32767.0f - 0.5f;
		// A running low-pass; subtracting it below leaves the high part of the noise. It carries
		// state from sample to sample, so the loop has to start at 0 even though only sample 1000
		// is compared.
		low += (n - low) * 0.08f;
		const float t = i / 22050.0f;
		const float f = 320.0f + 180.0f * std::sin(3.0f * 3.14159265f * t);
		s = (n - low) * 0.8f + 0.25f * std::sin(2.0f * 3.14159265f * f * t);
	}
	// The tolerance of two sample steps absorbs float rounding and the cut to 16 bits.
	EXPECT_NEAR(clip_sample_at(clip, 1000), s * 0.5f * 10000.0f, 2.0f);
	// The release ends the clip in silence.
	EXPECT_EQ(clip_sample_at(clip, 9921), 0);
	Ref<AudioStreamWAV> again = SwingSet::make_creak_clip();
	EXPECT_EQ(again->get_data(), clip->get_data());
}

TEST_F(SwingSetTest, GettingOnSeatsThePlayerReportsOnceAndPumps) {
	add_ride();
	// The visible propeller and the velocity are leftovers that getting on has to clear.
	player->swim_propeller->set_visible(true);
	player->set_velocity(Vector3(2, 0, 1));
	player->is_boating = false;
	// The point passed in is far away, yet the seat checked below lies at the swing: the argument
	// does not decide where the player sits.
	swing->interact(Vector3(100, 100, 100));
	EXPECT_TRUE(swing->is_ridden());
	EXPECT_TRUE(player->is_sitting);
	EXPECT_FALSE(player->is_boating);
	EXPECT_FLOAT_EQ(player->seat_yaw, 1.5707964f);
	// The pivot is 2.6 m up, the seat hangs 1.53 m below it and the player is held 0.3 m lower
	// still: 2.6 - 1.53 - 0.3 = 0.77.
	EXPECT_TRUE(player->seat_position.is_equal_approx(Vector3(4, 0.77f, 6)));
	EXPECT_EQ(player->get_velocity(), Vector3());
	EXPECT_FALSE(player->swim_propeller->is_visible());
	EXPECT_TRUE(swing->get_prompt().is_empty());
	EXPECT_EQ(director->calls, std::vector<std::string>({ "on_swing_ridden", "flash_hint" }));
	ASSERT_EQ(director->hints.size(), 1u);
	EXPECT_EQ(director->hints[0].first, String::utf8("荡起来了 · 再按 E 下来"));
	EXPECT_FLOAT_EQ(director->hints[0].second, 3.0f);
	EXPECT_FLOAT_EQ(swing->pump_amplitude, 0.16f);
	EXPECT_FLOAT_EQ(swing->angular_velocity, 0.6f);

	frame();
	// Just under the 0.01 that a speed of 0.6 would cover in 1/60 s, so the slowing of this frame
	// is already in the angle.
	EXPECT_NEAR(swing->get_angle(), 0.00949f, 2e-5f);
	EXPECT_FLOAT_EQ(swing->pump_amplitude, 0.16f + 0.12f / 60.0f);
	// The seat follows the arc.
	const Vector3 seat = swing->pivot->get_global_transform().xform(Vector3(0, -1.53f, 0)) - Vector3(0, 0.3f, 0);
	// The 0.3 m drop is taken after the pivot's transform, so it stays vertical however far the
	// swing leans.
	EXPECT_TRUE(player->seat_position.is_equal_approx(seat));
	EXPECT_GT(player->seat_position.x, 4.0f);

	// Pumping lifts the amplitude to its cap; a second interact never counts again.
	for (int i = 0; i < 60 * 5; i++) {
		frame();
	}
	// At 0.12 a second the climb from 0.16 to 0.55 takes 3.25 s, so five seconds are enough to
	// reach the cap.
	EXPECT_FLOAT_EQ(swing->pump_amplitude, 0.55f);
	swing->interact(Vector3());
	EXPECT_EQ(director->count("on_swing_ridden"), 1);
	EXPECT_EQ(director->hints.size(), 1u);
}

TEST_F(SwingSetTest, TheStartingPressNeverEndsTheRideAFreshKeyboardEDoes) {
	add_ride();
	// The key is already down when the ride starts and stays down through the 120 steps, as it
	// would be after the press that got the player on.
	press(KEY_E);
	swing->interact(Vector3());
	step(120);
	EXPECT_TRUE(player->is_sitting);
	// The player's physics step holds it where the seat was at the end of the frame before.
	EXPECT_LT(player->get_global_position().distance_to(player->seat_position), 0.1f);
	// The release needs steps of its own, so that the swing sees the key up before the next press.
	press(KEY_E, false);
	step(2);
	// Neither the mapped action nor the pad's button ends the ride; only the E key itself does.
	standin::input_action("interact", true);
	standin::input_joy_connect(0);
	standin::input_joy_button(0, JOY_BUTTON_A, true);
	step(3);
	standin::input_action("interact", false);
	standin::input_joy_button(0, JOY_BUTTON_A, false);
	EXPECT_TRUE(swing->is_ridden());

	press(KEY_E);
	step(1);
	EXPECT_FALSE(swing->is_ridden());
	EXPECT_FALSE(player->is_sitting);
	EXPECT_FALSE(player->is_lying);
	EXPECT_FLOAT_EQ(swing->pump_amplitude, 0.0f);
	// The rider is put 1.35 m along +Z from the swing at (4, 0, 6) and 2 cm up.
	EXPECT_TRUE(player->get_global_position().is_equal_approx(Vector3(4, 0.02f, 7.35f)));
	// One frame of slack, since the player may already have counted the cooldown down within the
	// same step.
	EXPECT_NEAR(player->interact_cooldown, 0.4f, 1.0f / 60.0f + 1e-6f);
	// Holding on neither reseats the player nor counts another ride.
	step(60);
	// The 60 steps outlast the 0.4 s cooldown, so it is not the cooldown alone that keeps the
	// player standing.
	EXPECT_FALSE(player->is_sitting);
	EXPECT_EQ(director->count("on_swing_ridden"), 1);
	// The swing swings out and settles.
	const float after = std::abs(swing->get_angle()) + std::abs(swing->angular_velocity);
	// Angle and speed are summed because either one can be zero for a moment: the angle at the
	// lowest point, the speed at a turning point.
	EXPECT_GT(after, 0.0f);
	step(60 * 20);
	EXPECT_LT(std::abs(swing->get_angle()), 0.01f);
}

TEST_F(SwingSetTest, GettingOffGoesTowardWorldPlusZWhateverTheSwingsYaw) {
	add_ride(2.0f);
	swing->interact(Vector3());
	EXPECT_FLOAT_EQ(player->seat_yaw, 1.5707964f);
	// A step with the key up makes the press that follows a fresh one.
	press(KEY_E, false);
	step(1);
	press(KEY_E);
	step(1);
	EXPECT_TRUE(player->get_global_position().is_equal_approx(Vector3(4, 0.02f, 7.35f)));
}

TEST_F(SwingSetTest, RefusesBoatingAndPhotoModeAndLetsGoWhenReleasedElsewhere) {
	add_ride();
	// Each flag is raised alone, so each refusal is tested by itself.
	player->is_boating = true;
	swing->interact(Vector3());
	player->is_boating = false;
	player->photo_mode = true;
	swing->interact(Vector3());
	player->photo_mode = false;
	EXPECT_FALSE(swing->is_ridden());
	EXPECT_FALSE(player->is_sitting);
	EXPECT_TRUE(director->hints.empty());
	EXPECT_TRUE(director->events.empty());

	swing->interact(Vector3());
	frame();
	// Clearing the flag stands for other code taking the player off the seat. The swing has to
	// notice on its next frame and drop the ride without moving the player or starting the
	// cooldown.
	player->is_sitting = false;
	player->set_global_position(Vector3(9, 0, 9));
	player->interact_cooldown = 0.0f;
	frame();
	EXPECT_FALSE(swing->is_ridden());
	EXPECT_FLOAT_EQ(swing->pump_amplitude, 0.0f);
	EXPECT_TRUE(player->get_global_position().is_equal_approx(Vector3(9, 0, 9)));
	EXPECT_FLOAT_EQ(player->interact_cooldown, 0.0f);

	// Without a director the ride starts all the same.
	scene_root()->remove_child(director);
	// The node is taken out of the tree before it is deleted, and the pointer is cleared so that
	// no later line uses it.
	memdelete(director);
	director = nullptr;
	swing->interact(Vector3());
	EXPECT_TRUE(swing->is_ridden());
}

TEST_F(SwingSetTest, CreakChancesComeOnTimeOnlyWhileRiddenAndMoving) {
	add_ride();
	// An unridden swing keeps its countdown.
	for (int i = 0; i < 200; i++) {
		frame();
	}
	// 200 frames are over 3 s, twice the countdown, and it has not moved.
	EXPECT_FLOAT_EQ(swing->creak_timer, 1.6f);
	swing->interact(Vector3());
	// The first chance falls on the frame where 1.6 s of riding has passed.
	EXPECT_NEAR(frames_to_next_chance() / 60.0f, 1.6f, 1.5f / 60.0f);
	for (int chance = 0; chance < 20; chance++) {
		const float gap = swing->creak_timer;
		EXPECT_GE(gap, 2.6f - 1e-5f);
		EXPECT_LE(gap, 3.788f + 1e-5f);
		// A chance can only fall on a whole frame, hence the slack of one and a half frames.
		EXPECT_NEAR(frames_to_next_chance() / 60.0f, gap, 1.5f / 60.0f);
	}

	// A chance that finds the swing slow plays nothing and starts the countdown again.
	swing->creak_player->stop();
	swing->angle = 0.0f;
	swing->angular_velocity = 0.0f;
	swing->pump_amplitude = 0.0f;
	// Less than one frame remains, so the next frame is sure to bring a chance.
	swing->creak_timer = 0.001f;
	frame();
	EXPECT_FALSE(swing->creak_player->is_playing());
	EXPECT_GE(swing->creak_timer, 2.6f - 1e-5f);
	// A fast one plays at the seat, 1.4 m up.
	swing->angular_velocity = 5.0f;
	swing->creak_timer = 0.001f;
	frame();
	EXPECT_TRUE(swing->creak_player->is_playing());
	EXPECT_GE(swing->creak_player->get_pitch_scale(), 0.92f);
	// The highest pitch is 0.92 + 0.1188 = 1.0388.
	EXPECT_LE(swing->creak_player->get_pitch_scale(), 0.92f + 0.0012f * 99 + 1e-5f);
	const Vector3 seat = swing->pivot->get_global_transform().xform(Vector3(0, -1.53f, 0));
	EXPECT_TRUE(swing->creak_player->get_global_position().is_equal_approx(seat + Vector3(0, 1.4f, 0)));
}

// The sky and its helpers come from the wildlife fixture, and the beads need no player.
class SwingBeadTest : public WildlifeTest {};

TEST_F(SwingBeadTest, BeadsLightOnlyOnClearNights) {
	add_sky();
	SwingSet *swing = memnew(SwingSet);
	scene_root()->add_child(swing);
	step(1);
	EXPECT_EQ(swing->get_glow_visible_count(), 0);
	// The time between 0.7 and 0.8 at which the night factor crosses 0.5.
	const float half = night_factor_edge(0.5f, 0.7f, 0.8f);
	// Each row breaks one condition only: daylight, then rain at night, then snow at night. Snow
	// of 0.42 still leaves the beads lit at the end, so the limit lies between that and 0.43.
	const struct {
		float time;
		float rain;
		float snow;
	} dark[] = {
		{ 0.5f, 0.0f, 0.0f },
		{ 0.0f, 0.3f, 0.0f },
		{ 0.0f, 0.0f, 0.43f },
	};
	sky->time_of_day = 0.0f;
	step(1);
	EXPECT_EQ(int(swing->call("get_glow_visible_count")), 6);
	for (int i = 0; i < SwingSet::GLOW_COUNT; i++) {
		// Each bead pulses between 0.7 and 1.2 of its size, 1.7 radians ahead of the one before.
		// The swing's own clock is read, so the number of steps run does not matter.
		const float scale = 0.95f + 0.25f * std::sin(1.6f * swing->clock + 1.7f * i);
		EXPECT_TRUE(swing->glows[i]->get_scale().is_equal_approx(Vector3(scale, scale, scale))) << i;
	}
	for (const auto &row : dark) {
		sky->time_of_day = row.time;
		sky->rain_amount = row.rain;
		sky->snow_amount = row.snow;
		step(1);
		EXPECT_EQ(swing->get_glow_visible_count(), 0) << row.time << " " << row.rain << " " << row.snow;
	}
	// Exactly at night factor 0.5 (when the search lands on it) the beads stay dark.
	sky->rain_amount = 0.0f;
	sky->snow_amount = 0.0f;
	sky->time_of_day = half;
	step(1);
	// The search may end on either side of 0.5, so the expected count follows the factor actually
	// reached.
	EXPECT_EQ(swing->get_glow_visible_count(), sky->get_night_factor() > 0.5f ? 6 : 0);
	sky->time_of_day = 0.0f;
	sky->snow_amount = 0.42f;
	step(1);
	EXPECT_EQ(swing->get_glow_visible_count(), 6);
}

TEST_F(SwingSetTest, TheMainSceneSetsTheSwingOnFlatGroundByTheCabinClearOfOtherUsables) {
	const ScenePlacement placed = main_scene_placement<SwingSet>("Swing");
	ASSERT_TRUE(placed.found);
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	// The frame's four feet and the spot where the rider gets off stand within a few centimetres.
	const float base = terrain->height_at(placed.position.x, placed.position.z);
	// The last point is the 1.35 m offset at which the rider is set down.
	for (const Vector3 &foot : { Vector3(-0.9f, 0, -1.05f), Vector3(0.9f, 0, -1.05f), Vector3(-0.9f, 0, 1.05f), Vector3(0.9f, 0, 1.05f), Vector3(0, 0, 1.35f) }) {
		EXPECT_NEAR(terrain->height_at(placed.position.x + foot.x, placed.position.z + foot.z), base, 0.06f) << foot.x << " " << foot.z;
	}
	// Behind the cabin, whose walls stand 4.2 m by 3.6 m about the homestead's (12, 8), below the crowded yard.
	const float from_wall = std::max({ 7.8f - placed.position.x, placed.position.x - 16.2f, 0.0f }) + std::max({ 4.4f - placed.position.z, placed.position.z - 11.6f, 0.0f });
	// The walls span x 7.8 to 16.2 and z 4.4 to 11.6. Each term is the distance beyond them on one
	// axis, zero within, and the two are added: (6, 2) gives 1.8 + 2.4 = 4.2.
	EXPECT_GT(from_wall, 2.0f);
	EXPECT_LT(from_wall, 14.0f);
	EXPECT_EQ(usables_too_close("Swing"), std::vector<std::string>());
}
