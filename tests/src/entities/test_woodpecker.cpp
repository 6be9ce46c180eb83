#include "entities/woodpecker.h"
#include "kit/random.h"
#include "wildlife_test_support.h"
#include "world/terrain_builder.h"
#include "world/vegetation_scatter.h"

#include <godot_cpp/classes/cylinder_mesh.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/shader_material.hpp>

#include <cmath>
#include <random>

using namespace godot;

class WoodpeckerTest : public WildlifeTest {
protected:
	Woodpecker *woodpecker = nullptr;

	Woodpecker *add_woodpecker(const Vector3 &p_position = Vector3()) {
		woodpecker = memnew(Woodpecker);
		woodpecker->set_name("Woodpecker");
		woodpecker->set_position(p_position);
		scene_root()->add_child(woodpecker);
		return woodpecker;
	}
	// Sky, director, the player p_distance m east of the snag's foot at the origin, then the woodpecker.
	void add_snag(float p_distance) {
		add_sky();
		add_director();
		add_player(Vector3(p_distance, 0, 0));
		add_woodpecker();
	}
	void clear_scene() {
		// Nodes are removed and deleted at once rather than queued, so the next row can build its
		// scene without running a frame in between.
		for (Node *node : { static_cast<Node *>(woodpecker), static_cast<Node *>(player), static_cast<Node *>(director) }) {
			scene_root()->remove_child(node);
			memdelete(node);
		}
	}
};

TEST_F(WoodpeckerTest, BuildsTheSnagTheBirdAndItsDrumming) {
	add_sky();
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	add_woodpecker(Vector3(-40.0f, 10.0f, -10.0f));
	// The given height of 10 is discarded: the snag is put 1 cm above the terrain at its x and z.
	EXPECT_FLOAT_EQ(woodpecker->get_global_position().y, terrain->height_at(-40.0f, -10.0f) + 0.01f);
	EXPECT_EQ(woodpecker->home, woodpecker->get_global_position());
	MeshInstance3D *snag = Object::cast_to<MeshInstance3D>(woodpecker->get_node_or_null(NodePath("Snag")));
	ASSERT_NE(snag, nullptr);
	Ref<CylinderMesh> trunk = snag->get_mesh();
	ASSERT_TRUE(trunk.is_valid());
	EXPECT_FLOAT_EQ(trunk->get_height(), 3.2f);
	EXPECT_FLOAT_EQ(trunk->get_bottom_radius(), 0.2f);
	Ref<ShaderMaterial> bark = trunk->get_material();
	EXPECT_FLOAT_EQ(float(bark->get_shader_parameter("rim")), 0.25f);
	// A cylinder mesh is centred on its origin, so half of the 3.2 m height puts the foot at the
	// node's own position.
	EXPECT_EQ(snag->get_position(), Vector3(0, 1.6f, 0));
	ASSERT_NE(woodpecker->bird, nullptr);
	EXPECT_EQ(woodpecker->bird->get_name(), StringName("WoodpeckerBird"));
	EXPECT_FLOAT_EQ(woodpecker->get_peck_offset(), 0.3f);
	ASSERT_NE(woodpecker->head, nullptr);
	EXPECT_EQ(woodpecker->head->get_child_count(), 4);
	ASSERT_NE(woodpecker->voice, nullptr);
	EXPECT_EQ(woodpecker->voice->get_name(), StringName("WoodpeckerVoice"));
	EXPECT_FLOAT_EQ(woodpecker->voice->get_volume_db(), -14.0f);
	EXPECT_FLOAT_EQ(woodpecker->voice->get_max_distance(), 38.0f);
	EXPECT_TRUE(woodpecker->get_knock_ready());

	Ref<AudioStreamWAV> burst = woodpecker->knock_stream;
	// 13671 samples at 22050 per second are 0.62 s.
	ASSERT_EQ(clip_length(burst), 13671);
	EXPECT_EQ(burst->get_format(), AudioStreamWAV::FORMAT_16_BITS);
	EXPECT_EQ(burst->get_mix_rate(), 22050);
	EXPECT_EQ(burst->get_loop_mode(), AudioStreamWAV::LOOP_DISABLED);
	// Knock 1 (1020 Hz) 5 ms in: one decaying pair of partials.
	const float tau = 0.062f * 1.0f;
	// Knock 1 starts at 0.062 s, which is sample 1367, and 110 samples more are 5 ms.
	const int64_t i = 1367 + 110;
	const float t = static_cast<float>(i) / 22050.0f;
	const float k = t - tau;
	const float v = (0.6f * std::sin(6.28318530718f * 1020.0f * k) + 0.25f * std::sin(6.28318530718f * 1.7f * 1020.0f * k)) * std::exp(-180.0f * k) * 12000.0f;
	// The comparison is exact after cutting to 16 bits, so the expected value is worked out in
	// single precision; a change to the synthesis formula, even a small one, can show up here.
	EXPECT_EQ(clip_sample_at(burst, i), static_cast<int16_t>(v));
	int64_t last_sound = 0;
	for (int64_t n = 0; n < 13671; n++) {
		if (clip_sample_at(burst, n) != 0) {
			last_sound = n;
		}
	}
	// The last sample that isn't zero must lie between 0.52 and 0.526 s, so the rest of the 0.62 s
	// clip is silence.
	EXPECT_LE(static_cast<float>(last_sound) / 22050.0f, 0.526f);
	EXPECT_GT(static_cast<float>(last_sound) / 22050.0f, 0.52f);
}

TEST_F(WoodpeckerTest, DrumsAfterTwoSecondsThenAtItsDrawnIntervals) {
	add_snag(20.0f);
	// 119 frames are 1.98 s, just before the first burst at 2 s; two more frames pass it.
	step(119);
	EXPECT_FALSE(woodpecker->voice->is_playing());
	step(2);
	ASSERT_TRUE(woodpecker->voice->is_playing());
	EXPECT_FLOAT_EQ(woodpecker->voice->get_pitch_scale(), 1.0385f);
	EXPECT_FLOAT_EQ(woodpecker->voice->get_volume_db(), -13.0f);
	EXPECT_EQ(woodpecker->voice->get_global_position(), Vector3(0.3f, 1.6f, 0));
	EXPECT_EQ(director->count("on_woodpecker_heard"), 1);
	EXPECT_NEAR(woodpecker->knock_timer, 8.0f, 0.02f);
	// The bird pecks for about half a second, its beak dipping with the offset.
	step(5);
	EXPECT_LT(woodpecker->get_peck_offset(), 0.3f);
	EXPECT_GE(woodpecker->get_peck_offset(), 0.23f - 1e-6f);
	// The head turns by 6 radians for each metre of offset, so the deepest peck of 0.07 m tilts it
	// by 0.42.
	EXPECT_NEAR(woodpecker->head->get_rotation().z, 6.0f * (0.3f - woodpecker->get_peck_offset()), 1e-5f);
	step(40);
	EXPECT_FLOAT_EQ(woodpecker->get_peck_offset(), 0.3f);

	// The next burst 8.00 s after the first.
	int frames = 45;
	while (director->count("on_woodpecker_heard") < 2 && frames < 1000) {
		step(1);
		frames++;
	}
	// 8.00 s at 60 frames a second are 480 frames, with one frame allowed for rounding in the
	// timer.
	EXPECT_NEAR(frames, 480, 1);
	EXPECT_TRUE(woodpecker->voice->is_playing());
	EXPECT_TRUE(woodpecker->is_perched());
}

// Both limits exclude their own value: at 26 m a burst goes unheard and at 6 m the bird stays. At
// 5.99 m it is heard and flies off within the same frame.
TEST_F(WoodpeckerTest, HearingFlightAndReturnAreStrict) {
	const struct {
		float distance;
		int heard;
		bool flies;
	} rows[] = {
		{ 26.0f, 0, false },
		{ 25.99f, 1, false },
		{ 6.0f, 1, false },
		{ 5.99f, 1, true },
	};
	for (const auto &row : rows) {
		add_snag(row.distance);
		// Makes the burst fall due in the single frame that follows, instead of after two seconds.
		woodpecker->knock_timer = 0.001f;
		step(1);
		EXPECT_EQ(director->count("on_woodpecker_heard"), row.heard) << row.distance;
		EXPECT_EQ(woodpecker->state, row.flies ? Woodpecker::STATE_FLYING_OFF : Woodpecker::STATE_PERCHED) << row.distance;
		clear_scene();
	}
}

TEST_F(WoodpeckerTest, FliesOffInAnArcAndComesBackWhenThePlayerKeepsAway) {
	add_snag(3.0f);
	step(1);
	ASSERT_EQ(woodpecker->state, Woodpecker::STATE_FLYING_OFF);
	EXPECT_EQ(woodpecker->flight_from, Vector3());
	// The player stands to the east, so the bird heads the opposite way: 18 m west and 6 m up.
	EXPECT_TRUE(woodpecker->flight_to.is_equal_approx(Vector3(-18.0f, 6.0f, 0)));
	step(48);
	// Half way: on the line, 4 m above it.
	EXPECT_TRUE(woodpecker->bird->get_global_position().is_equal_approx(Vector3(-9.0f, 7.0f, 0)));
	EXPECT_TRUE(woodpecker->bird->is_visible());
	EXPECT_NEAR(woodpecker->bird->get_rotation().y, std::atan2(-18.0f, 0.0f), 1e-5f);
	// The whole flight takes 96 frames, so 48 + 49 ends one frame after it.
	step(49);
	ASSERT_EQ(woodpecker->state, Woodpecker::STATE_AWAY);
	EXPECT_FALSE(woodpecker->bird->is_visible());
	EXPECT_FALSE(woodpecker->is_perched());
	// The away time is the generator's first draw: no burst came before the flight.
	std::mt19937 same(Woodpecker::WOODPECKER_SEED);
	// The draw runs from 0 to 499 and adds hundredths of a second, so the time away lies between
	// 12 and 16.99 s.
	EXPECT_FLOAT_EQ(woodpecker->away_timer, 12.0f + 0.01f * static_cast<float>(rand_mod(same, 500)));
	EXPECT_GE(woodpecker->away_timer, 12.0f);
	EXPECT_LE(woodpecker->away_timer, 16.99f);

	// At exactly 8 m it waits and tries again 1.5 s later; beyond 8 m it comes back.
	player->set_global_position(Vector3(8.0f, 0, 0));
	woodpecker->away_timer = 0.001f;
	step(1);
	EXPECT_EQ(woodpecker->state, Woodpecker::STATE_AWAY);
	EXPECT_FLOAT_EQ(woodpecker->away_timer, 1.5f);
	player->set_global_position(Vector3(8.01f, 0, 0));
	// 91 frames are 1.52 s, just enough for the 1.5 s wait to run out.
	step(91);
	ASSERT_TRUE(woodpecker->is_perched());
	EXPECT_TRUE(woodpecker->bird->is_visible());
	step(1);
	EXPECT_TRUE(woodpecker->bird->get_position().is_equal_approx(Vector3(0.3f, 1.55f, 0)));
	EXPECT_EQ(woodpecker->bird->get_rotation(), Vector3());
}

TEST_F(WoodpeckerTest, NightAndWetWeatherHideThePerchedBirdAndStopItsTimers) {
	add_snag(20.0f);
	float below = 0.0f;
	const float dusk = night_factor_edge(0.35f, 0.7f, 0.8f, &below);
	const struct {
		float time;
		float rain;
		float snow;
		bool active;
	} rows[] = {
		{ below, 0.0f, 0.0f, true },
		{ dusk, 0.0f, 0.0f, false },
		{ 0.5f, 0.2f, 0.2f, false },
		{ 0.5f, 0.0f, 0.39f, true },
	};
	for (const auto &row : rows) {
		sky->time_of_day = row.time;
		sky->rain_amount = row.rain;
		sky->snow_amount = row.snow;
		const float before = woodpecker->knock_timer;
		step(1);
		EXPECT_EQ(woodpecker->bird->is_visible(), row.active) << row.time << " " << row.rain + row.snow;
		// The knock timer must fall only in the active rows; elsewhere it has to keep its value.
		EXPECT_EQ(woodpecker->knock_timer < before, row.active) << row.time;
		EXPECT_TRUE(woodpecker->is_perched());
	}
	// Inactive, a close player does not send it off; a flight already begun finishes in any weather.
	sky->rain_amount = 1.0f;
	player->set_global_position(Vector3(1, 0, 0));
	step(2);
	EXPECT_TRUE(woodpecker->is_perched());
	sky->rain_amount = 0.0f;
	step(1);
	ASSERT_EQ(woodpecker->state, Woodpecker::STATE_FLYING_OFF);
	sky->rain_amount = 1.0f;
	// 100 frames exceed the 96 of a flight, so the bird has arrived despite the rain.
	step(100);
	EXPECT_EQ(woodpecker->state, Woodpecker::STATE_AWAY);
	// Away it counts down but only comes back when active.
	player->set_global_position(Vector3(30, 0, 0));
	woodpecker->away_timer = 0.001f;
	step(1);
	EXPECT_EQ(woodpecker->state, Woodpecker::STATE_AWAY);
	EXPECT_FLOAT_EQ(woodpecker->away_timer, 1.5f);
}

TEST_F(WoodpeckerTest, APlayerAtTheSnagSendsItEastAndAloneItNeverReportsOrFlies) {
	// Five centimetres is too close to give a direction away from the player, so the bird takes a
	// fixed one, east, although the player is slightly east of it.
	add_snag(0.05f);
	step(1);
	EXPECT_TRUE(woodpecker->flight_to.is_equal_approx(Vector3(18.0f, 6.0f, 0)));

	// Under its own parent, this woodpecker has neither the player nor the director beside it. It
	// stands just as close to the player, yet stays and drums; the 130 frames pass its first burst
	// at 2 s.
	Node3D *elsewhere = memnew(Node3D);
	scene_root()->add_child(elsewhere);
	Woodpecker *lonely = memnew(Woodpecker);
	elsewhere->add_child(lonely);
	step(130);
	EXPECT_TRUE(lonely->is_perched());
	EXPECT_TRUE(lonely->voice->is_playing());
	EXPECT_EQ(director->count("on_woodpecker_heard"), 0);
}

// Unrotated, so the voice's world offset meets the bird; at the edge of a grove, clear of the trunks.
TEST_F(WoodpeckerTest, TheMainScenePutsTheSnagAtTheEdgeOfTheTrees) {
	const ScenePlacement placed = main_scene_placement<Woodpecker>("Woodpecker");
	ASSERT_TRUE(placed.found);
	const Vector3 at = placed.position;
	EXPECT_EQ(placed.rotation, Vector3());

	// Measured on the ground only, leaving height out.
	EXPECT_GE(Vector2(at.x, at.z).distance_to(Vector2(0.0f, -28.0f)), 15.0f);
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	EXPECT_NEAR(at.y, terrain->height_at(at.x, at.z) + 0.01f, 0.01f);
	VegetationScatter scatter(terrain);
	// The resources are made before the trees are placed, and tree_positions is read only after
	// both calls.
	scatter.make_tree_resources();
	scatter.place_trees();
	int near_trees = 0;
	// Starts very large, so if no tree were placed the upper limit of 4 m below would fail.
	float nearest = 1e9f;
	for (const Vector2 &tree : scatter.tree_positions) {
		const float d = tree.distance_to(Vector2(at.x, at.z));
		nearest = std::fmin(nearest, d);
		near_trees += d < 8.0f ? 1 : 0;
	}
	EXPECT_GE(nearest, 2.0f);
	EXPECT_LE(nearest, 4.0f);
	// One trunk nearby would not make a grove, so at least two must stand within 8 m.
	EXPECT_GE(near_trees, 2);
}
