/*
 * Tests a rocking chair together with a real player: sitting down, being carried by the rocking
 * seat, standing up on a new key press, and creaking at spaced intervals. Seating is state shared
 * by chair and player, so the tests change it from both sides and check that the other follows.
 * Most run the whole scene with step, while the creak timing advances the chair alone to count
 * exact frames. The last test reads the chair's placement from the main scene and compares it with
 * the terrain.
 */
#include "entities/player_fixture.h"
#include "props/rocking_chair.h"
#include "scene_reach.h"
#include "wildlife_test_support.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/global_constants.hpp>

#include <cmath>

using namespace godot;

class RockingChairTest : public PlayerTest {
protected:
	RockingChair *chair = nullptr;
	// Stays null unless add_seating runs, so only tests that call it may read hints or events.
	WildlifeDirectorProbe *director = nullptr;

	RockingChair *add_chair(const Vector3 &p_position, float p_yaw = 0.0f) {
		chair = memnew(RockingChair);
		chair->set_name("RockingChair");
		chair->set_position(p_position);
		chair->set_rotation(Vector3(0, p_yaw, 0));
		scene_root()->add_child(chair);
		return chair;
	}
	// A floor at height 0, the player 1.5 m in front of a chair at (4, 0, 6), and a director.
	void add_seating(float p_yaw = 0.0f) {
		add_floor(4, 6, 0.0f);
		add_player(Vector3(4.0f, 0.0f, 7.5f));
		director = add_director_probe(scene_root());
		add_chair(Vector3(4, 0, 6), p_yaw);
		step(2);
	}
	// Moves only the chair forward, by a fixed 1/60 s, so the player does not update in between.
	void frame() { chair->advance(1.0f / 60.0f); }
	// Counts frames until the creak countdown jumps up, which marks a chance whether or not a
	// sound played. The longest gap, 5.18 s, is about 311 frames, so the limit of 1000 is reached
	// only if the countdown never rewinds; the result is then -1.
	int frames_to_next_chance() {
		for (int n = 1; n < 1000; n++) {
			const float before = chair->creak_timer;
			frame();
			if (chair->creak_timer > before) {
				return n;
			}
		}
		return -1;
	}
};

TEST_F(RockingChairTest, BuildsTheRockerAndCreakAndSitsStill) {
	add_idle<TerrainBuilder>("Terrain");
	add_chair(Vector3(-6.0f, 5.0f, -15.0f));
	// The chair does not snap itself to the ground.
	EXPECT_FLOAT_EQ(chair->get_global_position().y, 5.0f);
	EXPECT_TRUE(chair->is_in_group("interactables"));
	EXPECT_EQ(String(chair->call("get_prompt")), String::utf8("按 E 坐摇椅"));
	EXPECT_EQ(Vector3(chair->call("get_interact_pos")), Vector3(-6.0f, 5.7f, -15.0f));
	EXPECT_FLOAT_EQ(float(chair->call("get_interact_distance")), 2.4f);
	EXPECT_FALSE(bool(chair->call("requires_line_of_sight")));
	EXPECT_TRUE(bool(chair->call("get_creak_ready")));
	ASSERT_NE(chair->rocker, nullptr);
	EXPECT_EQ(chair->rocker->get_name(), StringName("Rocker"));
	EXPECT_EQ(chair->rocker->get_child_count(), 15);
	AudioStreamPlayer3D *creak = Object::cast_to<AudioStreamPlayer3D>(chair->get_node_or_null(NodePath("ChairCreak")));
	ASSERT_NE(creak, nullptr);
	EXPECT_FLOAT_EQ(creak->get_volume_db(), -21.0f);
	EXPECT_FLOAT_EQ(creak->get_max_distance(), 18.0f);
	EXPECT_EQ(chair->get_child_count(), 2);

	Ref<AudioStreamWAV> clip = RockingChair::make_creak_clip();
	EXPECT_EQ(clip_length(clip), 8820);
	EXPECT_EQ(clip->get_mix_rate(), 22050);
	EXPECT_EQ(clip->get_loop_mode(), AudioStreamWAV::LOOP_DISABLED);
	float low = 0.0f;
	float s = 0.0f;
	// The filter value in low depends on all earlier samples, so sample 1000 can only be predicted
	// by running from 0. The noise comes from the index through wrapping unsigned arithmetic,
	// which makes it repeatable, and lies between -0.5 and 0.5.
	for (int i = 0; i <= 1000; i++) {
		const float n = static_cast<float>((1103515245u * static_cast<uint32_t>(i) + 12345u) & 0x7FFFu) / 32767.0f - 0.5f;
		low += (n - low) * 0.07f;
		const float t = i / 22050.0f;
		const float f = 300.0f + 120.0f * std::sin(2.0f * 3.14159265f * 1.8f * t);
		s = (n - low) * 0.7f + 0.22f * std::sin(2.0f * 3.14159265f * f * t);
	}
	EXPECT_NEAR(clip_sample_at(clip, 1000), s * 0.5f * 10000.0f, 2.0f);
	EXPECT_EQ(clip_sample_at(clip, 8819), 0);

	// Unridden it stays at rest.
	for (int i = 0; i < 100; i++) {
		frame();
	}
	EXPECT_FLOAT_EQ(chair->get_angle(), 0.0f);
	// The countdown is still at its starting 2 seconds, so it does not run while nobody sits.
	EXPECT_FLOAT_EQ(chair->creak_timer, 2.0f);
}

TEST_F(RockingChairTest, SeatsRocksAndStandsUpOnAFreshKeyboardE) {
	add_seating();
	player->swim_propeller->set_visible(true);
	player->set_velocity(Vector3(1, 0, 1));
	// E is already down when the player sits, as in play. The 120 steps below show that this same
	// press does not also stand the player up.
	press(KEY_E);
	// The far-off argument must have no effect: the seat comes from the chair's own position.
	chair->interact(Vector3(50, 50, 50));
	EXPECT_TRUE(chair->is_ridden());
	EXPECT_TRUE(player->is_sitting);
	EXPECT_FALSE(player->is_boating);
	EXPECT_TRUE(player->seat_position.is_equal_approx(Vector3(4, 0.52f, 6)));
	EXPECT_FLOAT_EQ(player->seat_yaw, 0.0f);
	EXPECT_EQ(player->get_velocity(), Vector3());
	EXPECT_FALSE(player->swim_propeller->is_visible());
	EXPECT_TRUE(chair->get_prompt().is_empty());
	ASSERT_EQ(director->hints.size(), 1u);
	EXPECT_EQ(director->hints[0].first, String::utf8("摇椅慢慢晃 · 再按 E 起身"));
	EXPECT_FLOAT_EQ(director->hints[0].second, 3.0f);
	EXPECT_TRUE(director->events.empty());

	step(120);
	EXPECT_TRUE(player->is_sitting);
	EXPECT_GT(std::abs(chair->get_angle()), 0.0f);
	// The seat point is fixed on the rocker, not on the chair, so the player's seat has to move
	// with the tilt.
	const Vector3 seat = chair->rocker->get_global_transform().xform(Vector3(0, 0.52f, 0));
	EXPECT_TRUE(player->seat_position.is_equal_approx(seat));
	press(KEY_E, false);
	step(2);
	// Neither the interact action nor the gamepad's A button ends the ride; only the E key does.
	standin::input_action("interact", true);
	standin::input_joy_connect(0);
	standin::input_joy_button(0, JOY_BUTTON_A, true);
	step(3);
	standin::input_action("interact", false);
	standin::input_joy_button(0, JOY_BUTTON_A, false);
	EXPECT_TRUE(chair->is_ridden());

	press(KEY_E);
	step(1);
	EXPECT_FALSE(chair->is_ridden());
	EXPECT_FALSE(player->is_sitting);
	// One metre in front of the chair, from z 6 to 7, and 0.02 above its floor.
	EXPECT_TRUE(player->get_global_position().is_equal_approx(Vector3(4, 0.02f, 7.0f)));
	// The tolerance of one frame allows for the player having already counted down once within the
	// same step.
	EXPECT_NEAR(player->interact_cooldown, 0.4f, 1.0f / 60.0f + 1e-6f);
	EXPECT_TRUE(director->hints.size() == 1u);
	// E is still held here, so a second of frames shows that the press which ended the ride does
	// not seat the player again.
	step(60);
	EXPECT_FALSE(player->is_sitting);
	// It eases back to rest.
	step(60 * 5);
	EXPECT_LT(std::abs(chair->get_angle()), 1e-3f);
}

TEST_F(RockingChairTest, StandsUpAlongTheChairsOwnFacing) {
	add_seating();
	for (const float yaw : { 0.0f, 1.0f, -2.5f, 3.1f }) {
		chair->set_rotation(Vector3(0, yaw, 0));
		step(2);
		chair->interact(Vector3());
		ASSERT_TRUE(chair->is_ridden()) << yaw;
		EXPECT_NEAR(player->seat_yaw, yaw, 1e-6f) << yaw;
		press(KEY_E, false);
		// The release needs a frame of its own to be noticed; otherwise the next press would not
		// count as a fresh one.
		step(1);
		press(KEY_E);
		step(1);
		press(KEY_E, false);
		// One metre along the facing: a yaw of 1.0 lands at about x 4.84, z 6.54.
		EXPECT_TRUE(player->get_global_position().is_equal_approx(Vector3(4.0f + std::sin(yaw), 0.02f, 6.0f + std::cos(yaw)))) << yaw;
		// Cleared so that the wait set by standing up does not carry over to the next yaw.
		player->interact_cooldown = 0.0f;
	}
}

TEST_F(RockingChairTest, RefusesBoatingPhotoModeAndLyingAndLetsGoWhenReleasedElsewhere) {
	add_seating();
	// Pointers let the loop raise one flag at a time, so each state has to refuse the seat by
	// itself.
	bool *const flags[] = { &player->is_boating, &player->photo_mode, &player->is_lying };
	for (bool *flag : flags) {
		*flag = true;
		chair->interact(Vector3());
		*flag = false;
	}
	EXPECT_FALSE(chair->is_ridden());
	EXPECT_FALSE(player->is_sitting);
	EXPECT_TRUE(director->hints.empty());

	chair->interact(Vector3());
	frame();
	// Something other than the chair ends the sitting and moves the player. The chair must then
	// just let go, without placing the player in front of it or starting the cooldown.
	player->is_sitting = false;
	player->set_global_position(Vector3(9, 0, 9));
	player->interact_cooldown = 0.0f;
	frame();
	EXPECT_FALSE(chair->is_ridden());
	EXPECT_TRUE(player->get_global_position().is_equal_approx(Vector3(9, 0, 9)));
	EXPECT_FLOAT_EQ(player->interact_cooldown, 0.0f);
}

TEST_F(RockingChairTest, CreakChancesComeOnTimeOnlyWhileRockingEnough) {
	add_seating();
	chair->interact(Vector3());
	EXPECT_NEAR(frames_to_next_chance() / 60.0f, 2.0f, 1.5f / 60.0f);
	for (int chance = 0; chance < 12; chance++) {
		// Read right after the rewind, so it holds the full new gap, which the next count must
		// match within one and a half frames.
		const float gap = chair->creak_timer;
		EXPECT_GE(gap, 3.2f - 1e-5f);
		EXPECT_LE(gap, 5.18f + 1e-5f);
		EXPECT_NEAR(frames_to_next_chance() / 60.0f, gap, 1.5f / 60.0f);
	}
	chair->creak_player->stop();
	// Nearly still: skipped, countdown wound again.
	chair->rock_time = 0.0f;
	chair->angle = 0.0f;
	// Less than one frame is left, so the next call is certain to reach a chance. At angle 0 it
	// must pass silently.
	chair->creak_timer = 0.001f;
	frame();
	EXPECT_FALSE(chair->creak_player->is_playing());
	EXPECT_GE(chair->creak_timer, 3.2f - 1e-5f);
	// The same expiry with the chair tilted and under way, so the sound has to start this time.
	chair->angle = 0.07f;
	chair->rock_time = 1.0f;
	chair->creak_timer = 0.001f;
	frame();
	EXPECT_TRUE(chair->creak_player->is_playing());
	EXPECT_TRUE(chair->creak_player->get_global_position().is_equal_approx(Vector3(4, 0.5f, 6)));
}

TEST_F(RockingChairTest, TheMainSceneSetsTheChairOnTheGroundByTheCabinClearOfOtherUsables) {
	const ScenePlacement placed = main_scene_placement<RockingChair>("RockingChair");
	ASSERT_TRUE(placed.found);
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	// The chair does not snap itself: the scene puts its runners on the ground, and the spot in front
	// where the player stands up is as high.
	EXPECT_NEAR(placed.position.y, terrain->height_at(placed.position.x, placed.position.z), 0.02f);
	const Vector3 front = placed.position + Vector3(std::sin(placed.rotation.y), 0, std::cos(placed.rotation.y));
	// The stand-up height is taken from the chair, not from the ground in front, so a slope here
	// would leave the player floating or sunk.
	EXPECT_NEAR(terrain->height_at(front.x, front.z), placed.position.y, 0.03f);
	// Adds the gaps along x and z to a rectangle from 7.8 to 16.2 and 4.4 to 11.6; inside its span
	// an axis adds nothing. A chair at (4, 6) would give 3.8 + 0 = 3.8.
	const float from_wall = std::max({ 7.8f - placed.position.x, placed.position.x - 16.2f, 0.0f }) + std::max({ 4.4f - placed.position.z, placed.position.z - 11.6f, 0.0f });
	EXPECT_LT(from_wall, 14.0f);
	// Comparing with an empty list, instead of testing for emptiness, makes a failure print the
	// entries that are too close.
	EXPECT_EQ(usables_too_close("RockingChair"), std::vector<std::string>());
}
