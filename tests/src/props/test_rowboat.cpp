/*
 * Checks the boat at two levels. The static row() is fed controls, a time step and a depth
 * function, and the position, yaw and speed it updates in place are compared with hand-worked
 * numbers, while the sound makers are called directly and their clips inspected. The RowboatTest
 * cases then put a real boat into a scene and let frames run, so boarding, rowing, weather and
 * sounds pass through the boat's own per-frame work. Scene changes show up only after a step,
 * which is why most expectations follow one.
 */
#include "props/lake_fixture.h"
#include "props/rowboat.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/label3d.hpp>
#include <godot_cpp/classes/static_body3d.hpp>
#include <godot_cpp/core/math.hpp>

#include <cmath>
#include <vector>

using namespace godot;

namespace {

// A small lake: deep water (2 m) everywhere, except a shore east of x = 5 exactly at the boat's limit
// (0.65 m, refused) and a shallow bank north of z = 5 (0.3 m).
float small_lake(float p_x, float p_z) {
	// This test comes first, so the corner where both x and z are at least 5 reads 0.65 m, not 0.3
	// m. Either depth is refused, so a boat heading there is blocked on both axes.
	if (p_x >= 5.0f) {
		return 0.65f;
	}
	if (p_z >= 5.0f) {
		return 0.3f;
	}
	return 2.0f;
}

// Each case is a single call to row() from a given state. With dt = 0.5 the speed jumps to its
// target at once, so a move is simply target times dt: 2.3 · 0.5 = 1.15 m forward, -1.2 · 0.5 =
// -0.6 m in reverse. The turning case at 1/60 s expects a move along the already turned yaw, so
// row() must turn before it moves.
TEST(RowboatRowing, StepsOnASmallDepthField) {
	using C = Rowboat::RowControls;
	const float quarter = float(Math_PI) / 4.0f;
	const float half = float(Math_PI) / 2.0f;
	struct Case {
		const char *what;
		C controls;
		float dt;
		// False passes an empty DepthProbe, which stands for having no terrain: no position is
		// refused.
		bool probe;
		Vector3 position;
		float yaw;
		float speed;
		// For the slides, take x = 4.5 and yaw π/4: the step is 1.15 · 0.707 = 0.813 m on each
		// axis. x would reach 5.313 and is refused, while z = 0.813 is still deep, so z alone
		// moves and the speed drops to 2.3 · 0.86 = 1.978.
		Vector3 expect_position;
		float expect_yaw;
		// A corner block in a half-second step ends at exactly 0: the brake takes 8 · 0.5 = 4
		// times the speed, which has to be capped at the whole of it or the boat would shoot
		// backwards.
		float expect_speed;
	};
	// Half a second lets the speed reach its target in one step (min(1, 2.2·dt) = 1).
	const Case cases[] = {
		{ "forward", C{ true, false, false, false, false }, 0.5f, true, { 0, 0, 0 }, 0.0f, 0.0f, { 0, 0, 1.15f }, 0.0f, 2.3f },
		{ "forward with Shift", C{ true, false, false, false, true }, 0.5f, true, { 0, 0, 0 }, 0.0f, 0.0f, { 0, 0, 1.7f }, 0.0f, 3.4f },
		{ "reversing ignores Shift", C{ false, true, false, false, true }, 0.5f, true, { 0, 0, 0 }, 0.0f, 0.0f, { 0, 0, -0.6f }, 0.0f, -1.2f },
		{ "W and S together stop", C{ true, true, false, false, false }, 0.5f, true, { 0, 0, 0 }, 0.0f, 2.0f, { 0, 0, 0 }, 0.0f, 0.0f },
		{ "A turns on the spot towards +X", C{ false, false, true, false, false }, 0.5f, true, { 0, 0, 0 }, 0.0f, 0.0f, { 0, 0, 0 }, 0.19125f, 0.0f },
		{ "D turns the other way", C{ false, false, false, true, false }, 0.5f, true, { 0, 0, 0 }, 0.0f, 0.0f, { 0, 0, 0 }, -0.19125f, 0.0f },
		{ "turning at full speed", C{ true, false, true, false, false }, 1.0f / 60.0f, true, { 0, 0, 0 }, 0.0f, 2.3f, { std::sin(1.2325f / 60.0f) * 2.3f / 60.0f, 0, std::cos(1.2325f / 60.0f) * 2.3f / 60.0f }, 1.2325f / 60.0f, 2.3f },
		{ "depth exactly 0.65 is refused; diagonal slides along z", C{ true, false, false, false, false }, 0.5f, true, { 4.5f, 0, 0 }, quarter, 0.0f, { 4.5f, 0, 1.15f * std::cos(quarter) }, quarter, 2.3f * 0.86f },
		{ "shallow bank ahead slides along x", C{ true, false, false, false, false }, 0.5f, true, { 0, 0, 4.5f }, quarter, 0.0f, { 1.15f * std::sin(quarter), 0, 4.5f }, quarter, 2.3f * 0.86f },
		{ "blocked on both axes brakes", C{ true, false, false, false, false }, 0.5f, true, { 4.5f, 0.2f, 4.5f }, quarter, 0.0f, { 4.5f, 0.2f, 4.5f }, quarter, 0.0f },
		{ "straight at the shore barely moves", C{ true, false, false, false, false }, 0.5f, true, { 4.5f, 0, 0 }, half, 0.0f, { 4.5f, 0, 0 }, half, 2.3f * 0.86f },
		{ "without a terrain anywhere goes", C{ true, false, false, false, false }, 0.5f, false, { 4.5f, 0, 4.5f }, quarter, 0.0f, { 4.5f + 1.15f * std::sin(quarter), 0, 4.5f + 1.15f * std::cos(quarter) }, quarter, 2.3f },
	};
	for (const Case &c : cases) {
		Vector3 position = c.position;
		float yaw = c.yaw;
		float speed = c.speed;
		// row() changes the three locals through references, so they are fresh copies for each
		// case and the table stays untouched.
		Rowboat::row(c.controls, c.dt, c.probe ? Rowboat::DepthProbe(small_lake) : Rowboat::DepthProbe(), position, yaw, speed);
		EXPECT_NEAR(position.x, c.expect_position.x, 1e-5f) << c.what;
		// Rowing must leave the height alone; the corner case starts at y = 0.2 so that a reset to
		// 0 would be noticed.
		EXPECT_NEAR(position.y, c.expect_position.y, 1e-6f) << c.what;
		EXPECT_NEAR(position.z, c.expect_position.z, 1e-5f) << c.what;
		EXPECT_NEAR(yaw, c.expect_yaw, 1e-6f) << c.what;
		EXPECT_NEAR(speed, c.expect_speed, 1e-5f) << c.what;
	}
}

// Runs the turn at a real frame rate, so that sixty small steps must add up to the same rate as
// one long one, then looks at both kinds of blocking with steps of only 2.3 / 60 = 0.038 m.
TEST(RowboatRowing, TurnRatesAndTheBrake) {
	// One second of A alone: 0.3825 rad; held at full speed: 1.2325 rad.
	for (const auto &rate : { std::make_pair(0.0f, 0.3825f), std::make_pair(2.3f, 1.2325f) }) {
		Vector3 position;
		float yaw = 0.0f;
		float speed = rate.first;
		for (int i = 0; i < 60; i++) {
			// W is held only in the full-speed run. There the speed is already at its 2.3 target
			// and stays put, so the turn rate is constant for the whole second; without W it would
			// decay and the yaw would fall short.
			Rowboat::row({ rate.first > 0.0f, false, true, false, false }, 1.0f / 60.0f, Rowboat::DepthProbe(), position, yaw, speed);
		}
		EXPECT_NEAR(yaw, rate.second, 1e-4f) << rate.first;
	}
	// Rowing straight into the bank at 1/60 s a frame: no headway, the speed shrinking by 0.86 a frame.
	Vector3 position(0, 0, 4.99f);
	float yaw = 0.0f;
	float speed = 2.3f;
	// z would become 4.99 + 0.038 = 5.028 and is refused. The sideways part is zero at yaw 0, so
	// the x-only move is accepted as a slide of no length, and the speed takes the 0.86 factor
	// instead of the brake.
	Rowboat::row({ true, false, false, false, false }, 1.0f / 60.0f, small_lake, position, yaw, speed);
	EXPECT_EQ(position, Vector3(0, 0, 4.99f));
	EXPECT_NEAR(speed, 2.3f * 0.86f, 1e-5f);
	// Into the corner, blocked both ways: the brake, 8·dt of the speed a frame.
	position = Vector3(4.99f, 0, 4.99f);
	yaw = float(Math_PI) / 4.0f;
	speed = 2.3f;
	// Each axis would gain 0.027 m and pass 5, so neither move is allowed and the brake applies:
	// 2.3 · (1 - 8 / 60) = 1.993.
	Rowboat::row({ true, false, false, false, false }, 1.0f / 60.0f, small_lake, position, yaw, speed);
	EXPECT_EQ(position, Vector3(4.99f, 0, 4.99f));
	EXPECT_NEAR(speed, 2.3f * (1.0f - 8.0f / 60.0f), 1e-5f);
}

// The clips are synthesised, so a second call has to give the same bytes. At 22050 frames a
// second, 6615 frames last 0.3 s and 66150 last 3 s.
TEST(RowboatSounds, ClipsRepeatAndLoopWhole) {
	const Ref<AudioStreamWAV> splash = Rowboat::make_oar_splash_stream();
	const Ref<AudioStreamWAV> lap = Rowboat::make_hull_lap_stream();
	const Ref<AudioStreamWAV> patter = Rowboat::make_rain_patter_stream();
	struct Case {
		Ref<AudioStreamWAV> clip;
		Ref<AudioStreamWAV> again;
		int frames;
		bool loops;
	} cases[] = {
		{ splash, Rowboat::make_oar_splash_stream(), 6615, false },
		{ lap, Rowboat::make_hull_lap_stream(), 66150, true },
		{ patter, Rowboat::make_rain_patter_stream(), 66150, true },
	};
	for (const Case &c : cases) {
		ASSERT_TRUE(c.clip.is_valid());
		EXPECT_EQ(c.clip->get_format(), AudioStreamWAV::FORMAT_16_BITS);
		EXPECT_EQ(c.clip->get_mix_rate(), 22050);
		EXPECT_FALSE(c.clip->is_stereo());
		// Mono 16-bit sound takes two bytes a frame.
		EXPECT_EQ(c.clip->get_data().size(), 2 * c.frames);
		EXPECT_EQ(c.clip->get_loop_mode(), c.loops ? AudioStreamWAV::LOOP_FORWARD : AudioStreamWAV::LOOP_DISABLED);
		if (c.loops) {
			EXPECT_EQ(c.clip->get_loop_begin(), 0);
			// The loop end is counted in frames, not bytes; it must equal the clip's length for
			// the whole clip to repeat.
			EXPECT_EQ(c.clip->get_loop_end(), c.frames);
		}
		EXPECT_EQ(c.clip->get_data(), c.again->get_data());
	}
	// The lap fades in from silence and back out to it at the loop point.
	const PackedByteArray lap_data = lap->get_data();
	EXPECT_EQ(lap_data[0], 0);
	EXPECT_EQ(lap_data[1], 0);
	int loudest = 0;
	for (int i = 0; i < 66150; i++) {
		// Samples are stored low byte first. The bytes are joined unsigned and only then read as
		// signed, so that negative samples come out right.
		const int16_t s = int16_t(uint16_t(lap_data[2 * i]) | uint16_t(lap_data[2 * i + 1]) << 8);
		loudest = std::max(loudest, std::abs(int(s)));
	}
	// Guards against a clip that is silent throughout, which would also pass the two zero checks
	// above.
	EXPECT_GT(loudest, 100);
}

class RowboatTest : public LakeTest {
protected:
	// These stay null until build_scene() runs. The scene tree owns the nodes, so a test must not
	// delete them.
	Rowboat *boat = nullptr;
	SkyCycle *sky = nullptr;
	TerrainBuilder *terrain = nullptr;

	// The boat at its dock beside the player on the dock's deck, an idle sky and the real height field.
	void build_scene() {
		// The boat goes in last, so the sky, terrain, director and player are already in the tree
		// when it enters.
		sky = add_idle<SkyCycle>("SkyCycle");
		terrain = add_idle<TerrainBuilder>("Terrain");
		add_director();
		add_player(Vector3(-4.3f, -0.24f, -5.6f));
		// The box is 1 m high and centred at y = -0.74, so its top lies at -0.24, exactly under
		// the player's feet.
		add_box(Vector3(-4.3f, -0.74f, -5.6f), Vector3(3, 1, 1.4f));
		boat = memnew(Rowboat);
		boat->set_name("Rowboat");
		scene_root()->add_child(boat);
	}
	void tap(int64_t p_key, int p_hold = 1) {
		press(p_key);
		step(p_hold);
		press(p_key, false);
		step(1);
	}
};

// Pins the order of construction over two frames: nothing beside the boat at first, the dock after
// one step, its props after the next. Code that needs the lantern, sign or floes has to wait for
// dock_props_built.
TEST_F(RowboatTest, BuildsTheDockBesideItselfByADeferredCall) {
	build_scene();
	EXPECT_EQ(boat->get_global_position(), Vector3(-4.3f, -0.55f, -7.6f));
	EXPECT_TRUE(boat->is_in_group("interactables"));
	// The dock waits for the deferred add, and the rain props for the dock.
	EXPECT_EQ(scene_root()->get_node_or_null(NodePath("Dock")), nullptr);
	step(1);
	StaticBody3D *dock = Object::cast_to<StaticBody3D>(scene_root()->get_node_or_null(NodePath("Dock")));
	ASSERT_NE(dock, nullptr);
	EXPECT_FALSE(boat->dock_props_built);
	step(1);
	for (const char *child : { "DockLantern", "DockSign", "DockSnow", "Floes", "DockRainPatter", "DockRainSplash" }) {
		EXPECT_NE(dock->get_node_or_null(NodePath(child)), nullptr) << child;
	}
	EXPECT_EQ(Object::cast_to<Label3D>(dock->get_node_or_null(NodePath("DockSign")))->get_text(), String::utf8("小船码头"));
	EXPECT_TRUE(boat->dock_props_built);
	for (const char *child : { "Hull/OarL", "Hull/OarR", "Hull/Wake", "Hull/OarDrip", "Hull/BowLanternPivot/BowLantern", "Hull/HullLap", "Hull/OarSplash", "Hull/BoatRainPatter", "Hull/BoatRainSplash", "Hull/WinterSnow" }) {
		EXPECT_NE(boat->get_node_or_null(NodePath(child)), nullptr) << child;
	}
	// Both patter players share one stream, so the clip is held once.
	EXPECT_EQ(boat->dock_rain_patter->get_stream(), boat->boat_rain_patter->get_stream());
	// The rain patter plays from the start even in dry weather, where its volume is simply very
	// low. The hull lap, in contrast, waits for someone to board.
	EXPECT_TRUE(boat->dock_rain_patter->is_playing());
	EXPECT_FALSE(boat->hull_lap_player->is_playing());
	EXPECT_EQ(boat->floe_nodes.size(), 5u);
}

TEST_F(RowboatTest, BoardingAndLeavingByTheInteractKey) {
	build_scene();
	// Gives the player's scan a few frames to choose the boat as its target.
	step(3);
	ASSERT_EQ(player->interact_target, boat);
	EXPECT_EQ(boat->get_prompt(), String::utf8("按 E 上船"));

	// The press that boards does not leave, however long it is held.
	press(KEY_E);
	step(1);
	ASSERT_TRUE(boat->is_occupied());
	// Seating moves the player under the hull, so the seat position is local and the hull's motion
	// carries the rower. The collision layer and mask are cleared meanwhile and must be restored
	// on leaving.
	EXPECT_EQ(player->get_parent(), boat->hull);
	EXPECT_EQ(player->get_position(), Vector3(0.0f, 0.46f, -0.36f));
	EXPECT_EQ(player->get_rotation(), Vector3());
	EXPECT_TRUE(player->is_boating);
	EXPECT_EQ(player->current_boat, boat);
	EXPECT_EQ(player->get_collision_layer(), 0u);
	EXPECT_EQ(player->get_collision_mask(), 0u);
	EXPECT_EQ(boat->get_prompt(), String());
	ASSERT_EQ(director->hints.size(), 1u);
	EXPECT_EQ(director->hints[0].first, String::utf8("W/S 划行（Shift 加速）· A/D 转向 · E 下船"));
	EXPECT_FLOAT_EQ(director->hints[0].second, 4.5f);
	// E stays down for 21 frames in all since boarding. Leaving therefore has to depend on a new
	// press after a release, not on the key being down.
	step(20);
	EXPECT_TRUE(boat->is_occupied());
	press(KEY_E, false);
	step(5);
	EXPECT_TRUE(boat->is_occupied());

	// A second, separate press puts the player down 1.25 m to the boat's +X side, 0.35 m under the water.
	press(KEY_E);
	step(1);
	ASSERT_FALSE(boat->is_occupied());
	// From the boat at (-4.3, -0.55, -7.6): x is -4.3 + 1.25 = -3.05 and y is -0.55 - 0.35 = -0.9.
	EXPECT_TRUE(player->get_global_position().is_equal_approx(Vector3(-3.05f, -0.9f, -7.6f))) << player->get_global_position().x << ", " << player->get_global_position().y << ", " << player->get_global_position().z;
	EXPECT_EQ(player->get_parent(), scene_root());
	EXPECT_FALSE(player->is_boating);
	EXPECT_EQ(player->current_boat, nullptr);
	EXPECT_EQ(player->get_collision_layer(), 1u);
	EXPECT_EQ(player->get_collision_mask(), 3u);
	EXPECT_FLOAT_EQ(player->interact_cooldown, 0.7f);
	EXPECT_EQ(player->model->get_scale(), Vector3(1, 1, 1));
	EXPECT_EQ(boat->speed, 0.0f);
	// The same press does not board again.
	step(5);
	EXPECT_FALSE(boat->is_occupied());
}

// Two seconds of W. The speed closes on 2.3 by 2.2 / 60 of the gap each frame, so after 120 frames
// it is about 2.27 and the boat has gone roughly 3.6 m, well clear of the limits checked.
TEST_F(RowboatTest, RowingCarriesTheRowerAndStrokesTheOars) {
	build_scene();
	step(2);
	boat->board_if_free(player);
	ASSERT_TRUE(boat->is_occupied());
	step(1);
	press(KEY_W);
	std::vector<int> splash_ticks;
	std::vector<float> splash_sides;
	int side = boat->oar_side;
	for (int tick = 1; tick <= 120; tick++) {
		step(1);
		// A splash shows itself as a flip of oar_side; the player's x is read in the same frame,
		// before a later stroke can move it.
		if (boat->oar_side != side) {
			side = boat->oar_side;
			splash_ticks.push_back(tick);
			splash_sides.push_back(boat->oar_splash_player->get_position().x);
		}
	}
	press(KEY_W, false);
	EXPECT_GT(boat->speed, 2.0f);
	EXPECT_GT(boat->get_global_position().z, -7.6f + 2.0f);
	// The rower rides along, still seated.
	EXPECT_TRUE(player->get_global_position().is_equal_approx(boat->hull->get_global_transform().xform(Vector3(0.0f, 0.46f, -0.36f))));
	EXPECT_TRUE(boat->wake->is_emitting());
	EXPECT_TRUE(boat->oar_drip->is_emitting());
	EXPECT_NE(boat->oar_right->get_rotation(), Vector3());
	EXPECT_EQ(boat->oar_left->get_rotation(), -boat->oar_right->get_rotation());

	// The first splash on the left, then every 0.55 s, alternating.
	ASSERT_GE(splash_ticks.size(), 3u);
	EXPECT_FLOAT_EQ(splash_sides[0], -0.85f);
	EXPECT_FLOAT_EQ(splash_sides[1], 0.85f);
	for (size_t i = 1; i < splash_ticks.size(); i++) {
		// 0.55 s is 33 frames at 60 a second; one frame of slack allows for rounding.
		EXPECT_NEAR(splash_ticks[i] - splash_ticks[i - 1], 33, 1) << i;
	}

	// Once left, the boat stays where it was, bobbing, with its oars at rest.
	boat->leave_if_aboard();
	// Only x and z are compared later, because the height keeps changing with the bobbing.
	const Vector3 left_at = boat->get_global_position();
	step(30);
	EXPECT_FLOAT_EQ(boat->get_global_position().x, left_at.x);
	EXPECT_FLOAT_EQ(boat->get_global_position().z, left_at.z);
	EXPECT_EQ(boat->oar_right->get_rotation(), Vector3());
	EXPECT_FALSE(boat->wake->is_emitting());
}

TEST_F(RowboatTest, SnowRainAndTheLapFollowTheSkyAndTheRower) {
	build_scene();
	step(2);
	struct Case {
		float snow;
		bool snowy;
		bool floes;
	} cases[] = { { 0.0f, false, false }, { 0.5f, true, false }, { 0.8f, true, true } };
	for (const Case &c : cases) {
		sky->set_snow(c.snow);
		step(1);
		EXPECT_EQ(boat->winter_snow->is_visible(), c.snowy) << c.snow;
		EXPECT_EQ(boat->dock_snow->is_visible(), c.snowy) << c.snow;
		EXPECT_EQ(boat->floes->is_visible(), c.floes) << c.snow;
	}
	// Both start outside the floe's range around -0.52, on the wrong side, so the first sample
	// replaces them.
	float low = 1.0f, high = -1.0f;
	for (int i = 0; i < 300; i++) {
		step(1);
		const float y = boat->floe_nodes[2]->get_position().y;
		low = std::min(low, y);
		high = std::max(high, y);
	}
	EXPECT_NEAR(low, -0.52f - 0.012f, 1e-4f);
	EXPECT_NEAR(high, -0.52f + 0.012f, 1e-4f);

	for (const float rain : { 0.0f, 0.5f, 1.0f }) {
		sky->set_rain(rain);
		step(1);
		// The volume is linear in the rain: -60 dB when dry, -41 dB at 0.5 and -22 dB at full
		// rain.
		EXPECT_NEAR(boat->dock_rain_patter->get_volume_db(), 38.0f * rain - 60.0f, 1e-4f) << rain;
		EXPECT_NEAR(boat->boat_rain_patter->get_volume_db(), 38.0f * rain - 60.0f, 1e-4f) << rain;
		EXPECT_EQ(boat->dock_rain_splash->is_emitting(), rain > 0.25f) << rain;
	}

	// Sitting still aboard, the lap rises toward -26 dB with a time constant of half a second.
	boat->board_if_free(player);
	step(30);
	EXPECT_TRUE(boat->hull_lap_player->is_playing());
	// 30 frames are one time constant, so 1 - 1/e = 63% of the 24 dB rise is done: about -34.8 dB.
	EXPECT_NEAR(boat->hull_lap_player->get_volume_db(), -50.0f + 24.0f * (1.0f - std::exp(-1.0f)), 0.05f);
	boat->leave_if_aboard();
	step(600);
	// After leaving, the lap fades back to -50 dB but keeps playing; it is not stopped.
	EXPECT_TRUE(boat->hull_lap_player->is_playing());
	EXPECT_NEAR(boat->hull_lap_player->get_volume_db(), -50.0f, 0.01f);
}

// The boat stands alone here, with no player, sky, terrain or director, and must still get through
// its frames. The argument of interact() is only a position, so the rower has to be found
// elsewhere, and without one the boat stays free.
TEST_F(RowboatTest, WithoutAPlayerInteractDoesNothing) {
	Rowboat *lonely = memnew(Rowboat);
	scene_root()->add_child(lonely);
	step(2);
	lonely->interact(Vector3());
	EXPECT_FALSE(lonely->is_occupied());
	EXPECT_EQ(lonely->get_interact_distance(), 3.6f);
	EXPECT_FALSE(lonely->requires_line_of_sight());
	EXPECT_TRUE(lonely->get_interact_pos().is_equal_approx(lonely->get_global_position() + Vector3(0, 0.35f, 0)));
}

} // namespace
