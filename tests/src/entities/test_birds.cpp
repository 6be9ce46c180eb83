/*
 * Runs a songbird, feeder birds, a gull, owls and herons in a small scene tree and checks their
 * timers, sounds, visibility and flights. Each test places its creature among the neighbours it
 * needs, then alternates between changing the sky or the player and stepping frames of one
 * sixtieth of a second. Distances and weather amounts are tried just on either side of a limit.
 * State carries over from step to step, so the order of the blocks inside a test matters.
 */
#include "entities/bird.h"
#include "entities/bird_feeder.h"
#include "entities/dock_gull.h"
#include "entities/heron_pond.h"
#include "entities/owl_perch.h"
#include "wildlife_test_support.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>

#include <cmath>

using namespace godot;

class BirdTest : public WildlifeTest {
protected:
	// Name and position are set before add_child, so the creature already has them when it enters
	// the tree. The parent then owns the node; without one given, that is the scene root.
	template <class T>
	T *add_creature(const char *p_name, const Vector3 &p_position = Vector3(), Node *p_parent = nullptr) {
		T *node = memnew(T);
		node->set_name(p_name);
		node->set_position(p_position);
		(p_parent ? p_parent : scene_root())->add_child(node);
		return node;
	}
};

TEST_F(BirdTest, SongbirdCirclesItsPlaceAndChirpsByDay) {
	add_sky();
	Bird *bird = add_creature<Bird>("Bird");
	// The seed comes from the place: the origin gives 17, and the four figures below are the
	// circle of a bird standing there.
	EXPECT_EQ(Bird::circle_seed(Vector3()), 17u);
	EXPECT_NEAR(bird->radius, 8.768f, 1e-3f);
	EXPECT_NEAR(bird->angular_speed, 0.320f, 1e-3f);
	EXPECT_NEAR(bird->angle, 5.304f, 1e-3f);
	EXPECT_NEAR(bird->flap_speed, 7.575f, 1e-3f);
	// At 22050 samples a second these are 0.18, 0.24 and 0.26 s; the silent sample read below, at
	// 0.13 s, is the middle of the last.
	const int lengths[3] = { 3969, 5292, 5733 };
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(clip_length(bird->chirps[i]), lengths[i]) << i;
		EXPECT_GT(clip_peak(bird->chirps[i]), 4000) << i;
	}
	// The double chirp is silent between its notes.
	EXPECT_EQ(clip_sample_at(bird->chirps[2], static_cast<int64_t>(0.13f * 22050)), 0);

	// The first chirp comes at 5 s: chirp 0, then the next attempt about 10.3 s later.
	step(299);
	// 299 frames are just short of 5 s and 301 just past it, which leaves room for rounding in the
	// summed frame times.
	EXPECT_FALSE(bird->voice->is_playing());
	step(2);
	EXPECT_TRUE(bird->voice->is_playing());
	EXPECT_EQ(bird->voice->get_stream(), bird->chirps[0]);
	EXPECT_NEAR(bird->voice->get_pitch_scale(), 1.0438f, 1e-4f);
	EXPECT_NEAR(bird->chirp_timer, 10.286f, 0.02f);

	// Its circle is about its place, at radius 8.77 m by day.
	const Vector3 at = bird->get_global_position();
	EXPECT_NEAR(Vector2(at.x, at.z).length(), 8.768f, 1e-3f);

	float below = 0.0f;
	// The helper yields two times around a night factor of 0.98: at edge the bird is hidden, at
	// below it is still shown.
	const float edge = night_factor_edge(0.98f, 0.75f, 0.95f, &below);
	sky->time_of_day = edge;
	step(1);
	EXPECT_FALSE(bird->is_visible());
	sky->time_of_day = below;
	step(1);
	EXPECT_TRUE(bird->is_visible());
	EXPECT_GT(bird->get_global_position().y, 21.5f - 0.9f);
	const Vector3 dusk = bird->get_global_position();
	// The circle widens with the dark: at a night factor of 0.98 it would be 8.768 * 2.176, about
	// 19.1 m.
	EXPECT_NEAR(Vector2(dusk.x, dusk.z).length(), 8.768f * (1.0f + 1.2f * bird->night), 1e-2f);
}

TEST_F(BirdTest, FeederBirdsPeckFleeAndComeBack) {
	Node3D *yard = memnew(Node3D);
	yard->set_name("Homestead");
	scene_root()->add_child(yard);
	add_sky();
	add_player(Vector3(0, 0, 30));
	BirdFeeder *feeder = add_creature<BirdFeeder>("BirdFeeder", Vector3(2, 0, 2), yard);
	ASSERT_EQ(feeder->get_bird_count(), 2);
	EXPECT_EQ(feeder->get_perched_count(), 2);
	EXPECT_NEAR(feeder->birds[0].phase, 5.89f, 1e-5f);
	EXPECT_NEAR(feeder->birds[1].phase, 0.48f, 1e-5f);
	EXPECT_NEAR(feeder->birds[0].timer, 0.95f, 1e-5f);
	EXPECT_NEAR(feeder->birds[1].timer, 0.88f, 1e-5f);
	EXPECT_EQ(clip_length(feeder->chirp), 6174);
	EXPECT_TRUE(feeder->get_chirp_ready());

	// Snow: drifts from 0.2, the cap only above 0.35.
	sky->snow_amount = 0.35f;
	step(1);
	EXPECT_TRUE(feeder->snow_drifts->is_visible());
	EXPECT_NEAR(feeder->snow_drifts->get_scale().y, 0.5775f, 1e-5f);
	EXPECT_FALSE(feeder->get_snow_cap_visible());
	sky->snow_amount = 0.36f;
	step(1);
	EXPECT_TRUE(feeder->get_snow_cap_visible());
	sky->snow_amount = 0.0f;

	// The distance is three-dimensional in the feeder's space: 4 m from perch 0 does not scare it.
	const Vector3 perch = feeder->birds[0].perch;
	// Perches are kept in the feeder's own space, so the player's place is worked out there and
	// then carried into the world.
	player->set_global_position(feeder->get_global_transform().xform(perch + Vector3(-4.0f, 0, 0)));
	step(1);
	EXPECT_EQ(feeder->birds[0].state, BirdFeeder::STATE_PERCHED);
	player->set_global_position(feeder->get_global_transform().xform(perch + Vector3(-3.99f, 0, 0)));
	step(1);
	ASSERT_EQ(feeder->birds[0].state, BirdFeeder::STATE_FLEEING);
	// The player is on the -x side, so the bird flies the other way, 9 m out and 4.5 m up.
	EXPECT_TRUE(feeder->birds[0].flight_to.is_equal_approx(perch + Vector3(9, 4.5f, 0)));
	step(67);
	EXPECT_EQ(feeder->birds[0].state, BirdFeeder::STATE_AWAY);
	EXPECT_FALSE(feeder->birds[0].node.get()->is_visible());
	EXPECT_GE(feeder->birds[0].timer, 3.9f);
	EXPECT_LE(feeder->birds[0].timer, 8.99f);

	// 5.5 m keeps it away; beyond, it glides back in 1.2 s and faces as it was built.
	player->set_global_position(feeder->get_global_transform().xform(perch + Vector3(-5.5f, 0, 0)));
	// Ten seconds outlast the longest wait of 8.99 s, so it is the distance that holds the bird
	// away.
	step(10 * 60);
	EXPECT_EQ(feeder->birds[0].state, BirdFeeder::STATE_AWAY);
	player->set_global_position(feeder->get_global_transform().xform(perch + Vector3(-5.6f, 0, 0)));
	step(1);
	ASSERT_EQ(feeder->birds[0].state, BirdFeeder::STATE_RETURNING);
	EXPECT_TRUE(feeder->birds[0].node.get()->is_visible());
	step(73);
	EXPECT_EQ(feeder->birds[0].state, BirdFeeder::STATE_PERCHED);
	EXPECT_NEAR(feeder->birds[0].node.get()->get_rotation().y, 0.35f, 1e-5f);
}

TEST_F(BirdTest, GullKeepsItsPostCallsAndFliesFromAClosePlayer) {
	add_sky();
	// Exactly 5 m from the post, which does not yet count as close; the 4.9 m used further down
	// does.
	add_player(Vector3(-6, 1.08f, -11.55f + 5.0f));
	// The gull takes its fixed post in the world whatever the node's position, here (20, 3, 20).
	DockGull *gull = add_creature<DockGull>("DockGull", Vector3(20, 3, 20));
	EXPECT_TRUE(gull->model->get_global_position().is_equal_approx(Vector3(-6.0f, 1.08f, -11.55f)));
	EXPECT_EQ(clip_length(gull->call), 17640);

	// Calling: the first at 4 s.
	step(239);
	EXPECT_FALSE(gull->voice->is_playing());
	step(2);
	EXPECT_TRUE(gull->voice->is_playing());
	EXPECT_NEAR(gull->voice->get_pitch_scale(), 0.977f, 1e-4f);
	EXPECT_FLOAT_EQ(gull->voice->get_volume_db(), -15.0f);
	EXPECT_NEAR(gull->call_timer, 8.58f, 0.02f);
	EXPECT_TRUE(gull->is_perched());

	// Night or wet weather hides it and stops its clock.
	const struct {
		float time, rain, snow;
		bool shown;
	} cases[] = { { 0.0f, 0.0f, 0.0f, false }, { 0.5f, 0.2f, 0.15f, false }, { 0.5f, 0.2f, 0.14f, true } };
	// Beside rain of 0.2, snow of 0.15 hides the gull and 0.14 does not. The shown row comes last,
	// so the gull is back on its post in daylight for the flight below.
	for (const auto &row : cases) {
		sky->time_of_day = row.time;
		sky->rain_amount = row.rain;
		sky->snow_amount = row.snow;
		step(1);
		EXPECT_EQ(gull->model->is_visible(), row.shown) << row.time << " " << row.rain;
	}
	sky->rain_amount = sky->snow_amount = 0.0f;

	player->set_position(Vector3(-6, 1.08f, -11.55f + 4.9f));
	step(1);
	ASSERT_TRUE(gull->is_flying());
	EXPECT_FLOAT_EQ(gull->voice->get_pitch_scale(), 1.08f);
	EXPECT_TRUE(gull->flight_to.is_equal_approx(Vector3(-6, 1.08f + 7, -11.55f - 22)));
	// Two seconds of flight, give or take a frame of summed frame times.
	step(122);
	EXPECT_FALSE(gull->is_flying());
	EXPECT_FALSE(gull->model->is_visible());

	// It comes back only with the player more than 8 m away.
	player->set_position(Vector3(-6, 1.08f, -11.55f + 8.0f));
	// Sixteen seconds at exactly 8 m leave it away, and 0.1 m more brings it back within two.
	step(16 * 60);
	EXPECT_EQ(gull->state, DockGull::STATE_AWAY);
	player->set_position(Vector3(-6, 1.08f, -11.55f + 8.1f));
	step(2 * 60);
	EXPECT_TRUE(gull->is_perched());
	EXPECT_TRUE(gull->model->is_visible());
}

TEST_F(BirdTest, OwlsComeOutOnDryNightsAndWatchThePlayer) {
	add_sky();
	add_player(Vector3(-17.2f, 0, -12.6f - 10.0f));
	OwlPerch *owls = add_creature<OwlPerch>("OwlPerch");
	ASSERT_EQ(owls->get_owl_count(), 2);
	EXPECT_EQ(clip_length(owls->hoot_stream), 33075);
	const Node3D *owl0 = owls->owls[0].node.get();
	const Node3D *owl1 = owls->owls[1].node.get();
	EXPECT_EQ(owl0->get_global_position(), Vector3(-17.2f, 1.67f, -12.6f));
	EXPECT_EQ(owl1->get_global_position(), Vector3(7.8f, 1.67f, -13.8f));
	EXPECT_NEAR(owl0->get_rotation().y, 3.0f, 1e-5f);
	EXPECT_NEAR(owl1->get_rotation().y, 3.97f, 1e-5f);
	EXPECT_FLOAT_EQ(owls->owls[1].hoot_timer, 8.7f);

	float below = 0.0f;
	const float edge = night_factor_edge(0.52f, 0.75f, 0.95f, &below);
	const struct {
		const char *name;
		float time, rain, snow;
		int out;
	} cases[] = {
		{ "noon", 0.5f, 0.0f, 0.0f, 0 },
		{ "night factor 0.52 or under", below, 0.0f, 0.0f, 0 },
		{ "just past 0.52", edge + 0.001f, 0.0f, 0.0f, 2 },
		{ "rain 0.25", 0.0f, 0.25f, 0.0f, 0 },
		{ "snow 0.25", 0.0f, 0.0f, 0.25f, 0 },
		{ "midnight, damp", 0.0f, 0.24f, 0.24f, 2 },
	};
	// Rain and snow are judged separately here: 0.25 of either hides the owls, but 0.24 of both
	// does not, though they add up to 0.48.
	for (const auto &row : cases) {
		sky->time_of_day = row.time;
		sky->rain_amount = row.rain;
		sky->snow_amount = row.snow;
		step(1);
		EXPECT_EQ(owls->get_visible_count(), row.out) << row.name;
	}

	// The player stands behind owl 0 (it faces 3.0 rad): the head stops at the limit.
	sky->rain_amount = sky->snow_amount = 0.0f;
	sky->time_of_day = 0.0f;
	player->set_position(Vector3(-17.2f, 0, -12.6f + 10.0f));
	// Four seconds for the head to ease round. Either side will do, but it must not overshoot 0.95
	// rad beyond rounding.
	step(240);
	EXPECT_NEAR(std::fabs(owls->owls[0].head_yaw), 0.95f, 1e-3f);
	EXPECT_LE(std::fabs(owls->owls[0].head_yaw), 0.95f + 1e-6f);
	// Beyond 16 m the head eases back to straight ahead.
	player->set_position(Vector3(-17.2f, 0, -12.6f + 16.5f));
	step(240);
	EXPECT_NEAR(owls->owls[0].head_yaw, 0.0f, 1e-3f);
}

TEST_F(BirdTest, HeronsWadeInTheShallowsAndFlyFromTheClosePlayer) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	// Found before the pond exists, so the same spots can be used to place the player and to check
	// the herons.
	const std::vector<Vector3> spots = HeronPond::find_spots(*terrain);
	ASSERT_EQ(spots.size(), 2u);
	EXPECT_LE(Vector2(spots[0].x + 6, spots[0].z - 26).length(), 20.0f);
	EXPECT_GE(Vector2(spots[0].x - spots[1].x, spots[0].z - spots[1].z).length(), 6.0f);
	for (const Vector3 &spot : spots) {
		// A spot lies 0.02 m above the bed, so the allowed depths of 0.15 to 0.65 m put it 0.13 to
		// 0.63 m below the water.
		const float depth = terrain->water_level - (spot.y - 0.02f);
		EXPECT_GE(depth, 0.15f - 1e-5f);
		EXPECT_LE(depth, 0.65f + 1e-5f);
	}

	add_player(spots[0] + Vector3(6.0f, 0, 0));
	HeronPond *pond = add_creature<HeronPond>("HeronPond");
	ASSERT_EQ(pond->herons.size(), 2u);
	EXPECT_EQ(clip_length(pond->cry_stream), 9922);
	EXPECT_GE(pond->herons[0].dip_timer, 3.0f);
	EXPECT_LT(pond->herons[0].dip_timer, 7.0f);
	step(1);
	EXPECT_FALSE(pond->herons[0].flying);

	// 6.0 m was tolerated above; 5.9 m starts the flight, 20 m directly away and 2 m up.
	player->set_position(spots[0] + Vector3(5.9f, 0, 0));
	step(1);
	ASSERT_TRUE(pond->herons[0].flying);
	EXPECT_TRUE(pond->herons[0].flight_to.is_equal_approx(spots[0] + Vector3(-20, 2, 0)));
	const AudioStreamPlayer3D *voice = pond->voice;
	EXPECT_TRUE(voice->is_playing());
	EXPECT_GE(voice->get_pitch_scale(), 0.95f);
	EXPECT_LE(voice->get_pitch_scale(), 1.04f + 1e-6f);
	// Herons take no notice of the hour.
	add_sky();
	sky->time_of_day = 0.0f;
	step(77);
	EXPECT_TRUE(pond->herons[0].away);
	EXPECT_FALSE(pond->herons[0].node.get()->is_visible());
	EXPECT_GE(pond->herons[0].away_timer, 20.7f);
	EXPECT_LE(pond->herons[0].away_timer, 29.0f);

	player->set_position(Vector3(200, 0, 200));
	// Thirty seconds outlast the longest wait, 29 s, so the heron must be back on its exact spot.
	step(30 * 60);
	EXPECT_FALSE(pond->herons[0].away);
	EXPECT_TRUE(pond->herons[0].node.get()->is_visible());
	EXPECT_EQ(pond->herons[0].node.get()->get_global_position(), spots[0]);
}
