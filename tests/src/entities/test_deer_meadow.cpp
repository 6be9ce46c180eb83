/*
 * Builds a deer with a sky, a director and a player around it and checks its body, its snort, its
 * grazing and walking, and its flight from the player. add_meadow sets up the usual scene with the
 * deer at the origin; a test then steps frames of one sixtieth of a second and reads the deer's
 * state, the director's events or the hoof prints. The neighbours go in before the deer, whose
 * links to them are checked without a frame in between. Its random choices come from a seeded
 * generator, so exact values can be expected.
 */
#include "entities/deer_meadow.h"
#include "kit/random.h"
#include "wildlife_test_support.h"
#include "world/footprint_manager.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/decal.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>

#include <cmath>
#include <random>

using namespace godot;

class DeerMeadowTest : public WildlifeTest {
protected:
	DeerMeadow *deer = nullptr;

	// The position must be set before add_child: the deer fixes its home and its height as it
	// enters the tree.
	DeerMeadow *add_deer(const Vector3 &p_position = Vector3()) {
		deer = memnew(DeerMeadow);
		deer->set_name("DeerMeadow");
		deer->set_position(p_position);
		scene_root()->add_child(deer);
		return deer;
	}
	Vector3 model_position() const { return deer->model->get_global_position(); }
	// The standard sky, player, director and deer, the player p_distance m east of the deer's model.
	void add_meadow(float p_distance) {
		add_sky();
		add_director();
		add_player(Vector3(p_distance, 0, 0));
		add_deer();
	}
};

TEST_F(DeerMeadowTest, BuildsTheDeerAndItsSnort) {
	add_sky();
	add_player(Vector3(0, 0, 100));
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	// The given height of 20 is replaced by the ground's, plus 0.01 m.
	add_deer(Vector3(-30.0f, 20.0f, -55.0f));
	EXPECT_FLOAT_EQ(deer->get_global_position().y, terrain->height_at(-30.0f, -55.0f) + 0.01f);
	EXPECT_EQ(deer->home, deer->get_global_position());
	EXPECT_EQ(deer->sky.get(), sky);
	EXPECT_EQ(deer->player.get(), player);
	ASSERT_NE(deer->model, nullptr);
	EXPECT_EQ(deer->model->get_name(), StringName("DeerModel"));
	EXPECT_EQ(deer->model->get_global_position(), deer->home);
	ASSERT_NE(deer->head, nullptr);
	EXPECT_EQ(deer->head->get_name(), StringName("Head"));
	for (int i = 0; i < 4; i++) {
		ASSERT_NE(deer->legs[i], nullptr);
		EXPECT_EQ(deer->legs[i]->get_name(), StringName(String("Leg") + String::num_int64(i)));
	}
	EXPECT_EQ(deer->legs[3]->get_position(), Vector3(0.22f, 0.82f, -0.42f));
	// Body, chest, neck pivot, four leg pivots and the tail under the model; skull, muzzle, two eyes, two
	// ears and four antler tines on the head.
	EXPECT_EQ(deer->model->get_child_count(), 8);
	EXPECT_EQ(deer->head->get_child_count(), 10);
	// The body is the first child of the model. Its scale turns the 0.36 m ball into half-lengths
	// of about 0.28, 0.28 and 0.49 m.
	MeshInstance3D *body = Object::cast_to<MeshInstance3D>(deer->model->get_child(0));
	ASSERT_NE(body, nullptr);
	Ref<SphereMesh> body_mesh = body->get_mesh();
	ASSERT_TRUE(body_mesh.is_valid());
	EXPECT_FLOAT_EQ(body_mesh->get_radius(), 0.36f);
	EXPECT_EQ(body_mesh->get_radial_segments(), 14);
	EXPECT_TRUE(body->get_transform().basis.get_scale().is_equal_approx(Vector3(0.78f, 0.78f, 1.35f)));
	Ref<ShaderMaterial> coat = body_mesh->get_material();
	ASSERT_TRUE(coat.is_valid());
	EXPECT_EQ(Color(coat->get_shader_parameter("albedo")), Color(0.66f, 0.46f, 0.28f));

	ASSERT_NE(deer->voice, nullptr);
	EXPECT_EQ(deer->voice->get_name(), StringName("DeerVoice"));
	EXPECT_FLOAT_EQ(deer->voice->get_volume_db(), -16.0f);
	EXPECT_FLOAT_EQ(deer->voice->get_max_distance(), 40.0f);
	EXPECT_EQ(deer->voice->get_stream(), deer->snort_stream);
	EXPECT_TRUE(deer->get_snort_ready());
	EXPECT_TRUE(deer->is_processing());

	Ref<AudioStreamWAV> snort = deer->snort_stream;
	// 0.45 s at 22050 samples a second is 9922.5, cut to 9922.
	EXPECT_EQ(clip_length(snort), 9922);
	EXPECT_EQ(snort->get_format(), AudioStreamWAV::FORMAT_16_BITS);
	EXPECT_EQ(snort->get_mix_rate(), 22050);
	EXPECT_EQ(snort->get_loop_mode(), AudioStreamWAV::LOOP_DISABLED);
	// The noise is high-passed hash noise under a 220 Hz tone: recomputed here sample by sample.
	float lp = 0.0f;
	// The loop computes all the samples though four are compared, because lp carries over from one
	// sample to the next.
	for (int i = 0; i < 9922; i++) {
		const float t = static_cast<float>(i) / 22050.0f;
		// The unsigned product wraps at 32 bits and the mask keeps 15 of them, so n lies between
		// -0.5 and 0.5.
		const float n = static_cast<float>((1664525u * static_cast<uint32_t>(i) + 1013904223u) & 0x7FFFu) / 32767.0f - 0.5f;
		lp += 0.1f * (n - lp);
		// Rises over 0.02 s, or 441 samples, while it decays; sample 441 is therefore compared as
		// the end of the rise. At sample 0 it is 0, so the clip starts silent.
		const float e = std::fmin(t / 0.02f, 1.0f) * std::exp(-5.5f * t);
		const float s = ((n - lp) * e * 0.7f + 0.18f * std::sin(6.28318530718f * 220.0f * t) * e) * 12000.0f;
		const int expected = static_cast<int>(std::fmax(-32000.0f, std::fmin(32000.0f, s)));
		if (i == 0 || i == 441 || i == 2000 || i == 9921) {
			EXPECT_EQ(clip_sample_at(snort, i), expected) << i;
		}
	}
	EXPECT_EQ(clip_sample_at(snort, 0), 0);
}

TEST_F(DeerMeadowTest, GrazesThenWalksItsFirstDrawnWalk) {
	add_meadow(40.0f);
	// Two seconds are 120 frames: after 119 it still grazes, after 121 it walks.
	step(119);
	EXPECT_EQ(deer->get_state(), DeerMeadow::STATE_IDLE);
	// The head eases toward the grazing angle near 0.35 rad.
	EXPECT_GT(deer->head->get_rotation().x, 0.3f);
	step(2);
	ASSERT_EQ(deer->get_state(), DeerMeadow::STATE_WALKING);
	const Vector3 leg = deer->move_to - deer->move_from;
	EXPECT_NEAR(std::atan2(leg.z, leg.x), 0.89f, 1e-5f);
	EXPECT_NEAR(std::sqrt(leg.x * leg.x + leg.z * leg.z), 3.704f, 1e-5f);
	EXPECT_FLOAT_EQ(leg.y, 0.0f);
	EXPECT_FLOAT_EQ(deer->move_duration, 3.404f);

	// It faces its way and arrives on time, then rests 2.5 to 5.49 s.
	step(2);
	// The yaw takes x before z, unlike the heading above, because yaw 0 faces +z.
	EXPECT_NEAR(deer->model->get_rotation().y, std::atan2(leg.x, leg.z), 1e-5f);
	// With the two steps before, this makes 205 frames or 3.417 s, just over the walk's 3.404 s.
	step(203);
	ASSERT_EQ(deer->get_state(), DeerMeadow::STATE_IDLE);
	EXPECT_TRUE(model_position().is_equal_approx(deer->move_to));
	EXPECT_GE(deer->idle_timer, 2.5f);
	EXPECT_LE(deer->idle_timer, 5.49f);
	EXPECT_TRUE(director->events.empty());
}

TEST_F(DeerMeadowTest, SeeingAndFleeingAreStrictlyInside) {
	const struct {
		float distance;
		int reports;
		bool flees;
	} rows[] = {
		{ 14.0f, 0, false },
		{ 13.99f, 1, false },
		{ 7.0f, 1, false },
		{ 6.99f, 1, true },
	};
	// Neither limit includes itself: at 14 m the player is not reported, and at 7 m it is reported
	// without a flight.
	for (const auto &row : rows) {
		add_meadow(row.distance);
		step(1);
		EXPECT_EQ(director->count("on_deer_seen"), row.reports) << row.distance;
		EXPECT_EQ(deer->is_fleeing(), row.flees) << row.distance;
		// At 13.99 m two frames give two reports; at 6.99 m the first frame reports and starts the
		// flight, and the second is silent.
		step(1);
		// One report on each frame while not fleeing; a fleeing deer reports nothing.
		EXPECT_EQ(director->count("on_deer_seen"), row.flees ? 1 : 2 * row.reports) << row.distance;
		// Removed and freed so that the next row's deer meets its own player and director.
		for (Node *node : { static_cast<Node *>(deer), static_cast<Node *>(player), static_cast<Node *>(director) }) {
			scene_root()->remove_child(node);
			memdelete(node);
		}
	}
}

TEST_F(DeerMeadowTest, BoltsTwentyTwoMetresWithASnortAndHoofPrints) {
	FootprintManager *prints = memnew(FootprintManager);
	prints->set_name("FootprintManager");
	scene_root()->add_child(prints);
	ASSERT_EQ(FootprintManager::instance, prints);
	add_meadow(6.99f);
	step(1);
	ASSERT_TRUE(deer->is_fleeing());
	EXPECT_TRUE(deer->move_to.is_equal_approx(Vector3(-22.0f, 0, 0)));
	EXPECT_FLOAT_EQ(deer->move_duration, 2.2f);
	EXPECT_TRUE(deer->voice->is_playing());
	EXPECT_FLOAT_EQ(deer->voice->get_volume_db(), -14.0f);
	EXPECT_GE(deer->voice->get_pitch_scale(), 0.95f);
	EXPECT_LE(deer->voice->get_pitch_scale(), 1.0985f);
	EXPECT_EQ(deer->voice->get_global_position(), Vector3(0, 0.8f, 0));
	// The pitch is the flight's one draw from the deer's generator.
	std::mt19937 same(DeerMeadow::DEER_SEED);
	// A second generator with the same seed repeats the draw; a draw of 99 would give the upper
	// bound of 1.0985 above.
	EXPECT_FLOAT_EQ(deer->voice->get_pitch_scale(), 0.95f + 0.0015f * static_cast<float>(rand_mod(same, 100)));

	// The frame that started the flight reported first; a player following close behind causes no
	// second flight and no report.
	EXPECT_EQ(director->count("on_deer_seen"), 1);
	player->set_global_position(Vector3(-1, 0, 0));
	step(10);
	EXPECT_EQ(director->count("on_deer_seen"), 1);
	EXPECT_FLOAT_EQ(deer->move_to.x, -22.0f);

	// Prints come in pairs 0.12 m either side of the path, of the hoof kind at 1.35 times its size.
	const int pairs = prints->get_active_count() / 2;
	EXPECT_GE(pairs, 1);
	EXPECT_EQ(prints->get_active_count() % 2, 0);
	// The yaw is -pi/2, so -sin(yaw) is 1: even slots lie at z 0.12 and odd ones at z -0.12.
	const float yaw = std::atan2(-22.0f, 0.0f);
	for (int i = 0; i < prints->get_active_count(); i++) {
		Decal *decal = prints->slots[i].decal;
		EXPECT_EQ(decal->get_texture(Decal::TEXTURE_ALBEDO), prints->textures[FootprintManager::TYPE_HOOF]);
		EXPECT_NEAR(decal->get_global_position().z, (i % 2 == 0 ? 0.12f : -0.12f) * -std::sin(yaw), 1e-5f) << i;
		EXPECT_NEAR(decal->get_global_rotation().y, yaw, 1e-4f);
	}
	const int first_count = prints->get_active_count();
	// Enough frames to finish the 2.2 s flight and no more: further ones would count idle_timer
	// and home_check_timer down from the values checked below.
	step(123);
	ASSERT_EQ(deer->get_state(), DeerMeadow::STATE_IDLE);
	EXPECT_TRUE(model_position().is_equal_approx(Vector3(-22.0f, 0, 0)));
	EXPECT_FLOAT_EQ(deer->idle_timer, 2.0f);
	EXPECT_FLOAT_EQ(deer->home_check_timer, 8.0f);
	// 22 m at one pair per 0.45 m or more.
	EXPECT_GT(prints->get_active_count(), first_count);
	// 22 / 0.45 + 1 is about 49.9 pairs, so the count must stay below 100 prints.
	EXPECT_LE(prints->get_active_count(), 2 * (22.0f / 0.45f + 1));
	// Against a hoof print of scale 1 placed by hand.
	const int last = prints->get_active_count() - 1;
	const Vector3 deer_size = prints->slots[last].decal->get_size();
	prints->spawn_footprint(FootprintManager::TYPE_HOOF, Vector3(5, 0, 5), 0.0f, 1.0f, -1);
	const Vector3 plain_size = prints->slots[last + 1].decal->get_size();
	EXPECT_NEAR(deer_size.x, 1.35f * plain_size.x, 1e-5f);
	EXPECT_NEAR(deer_size.z, 1.35f * plain_size.z, 1e-5f);
}

TEST_F(DeerMeadowTest, WalksHomeOnlyWhenThePlayerHasGone) {
	// 12 m is not far enough and 13 m is. The deer itself lies at x -22 by then, so what counts is
	// the player's distance from home, at the origin.
	for (const float away : { 13.0f, 12.0f }) {
		add_meadow(6.0f);
		step(1);
		ASSERT_TRUE(deer->is_fleeing());
		player->set_global_position(Vector3(away, 0, 0));
		step(133);
		ASSERT_EQ(deer->get_state(), DeerMeadow::STATE_IDLE);
		// Freeze the wander so only the walk-home test can move it.
		deer->idle_timer = 100.0f;
		step(481);
		if (away > 12.0f) {
			EXPECT_EQ(deer->get_state(), DeerMeadow::STATE_WALKING);
			EXPECT_TRUE(deer->returning_home);
			EXPECT_FLOAT_EQ(deer->move_duration, 3.2f);
			EXPECT_LE(std::fabs(deer->move_to.x - deer->home.x), 0.9f);
			EXPECT_LE(std::fabs(deer->move_to.z - deer->home.z), 0.9f);
		} else {
			EXPECT_EQ(deer->get_state(), DeerMeadow::STATE_IDLE);
			// The timer has run out, so the deer had its chance to go home and stayed.
			EXPECT_LE(deer->home_check_timer, 0.0f);
			EXPECT_GT(deer->get_distance_from_home(), 21.9f);
		}
		for (Node *node : { static_cast<Node *>(deer), static_cast<Node *>(player), static_cast<Node *>(director) }) {
			scene_root()->remove_child(node);
			memdelete(node);
		}
	}
}

TEST_F(DeerMeadowTest, NightAndWetWeatherHideItAndStopItsTimers) {
	add_meadow(40.0f);
	float below = 0.0f;
	const float dusk = night_factor_edge(0.65f, 0.7f, 0.8f, &below);
	const struct {
		float time;
		float rain;
		float snow;
		bool shown;
	} rows[] = {
		{ 0.5f, 0.0f, 0.0f, true },
		{ below, 0.0f, 0.0f, true },
		{ dusk, 0.0f, 0.0f, false },
		{ 0.5f, 0.25f, 0.25f, false },
		{ 0.5f, 0.5f, 0.0f, false },
		{ 0.5f, 0.0f, 0.49f, true },
	};
	// Rain and snow add up: 0.25 of each hides the deer just as 0.5 of rain does, while 0.49 of
	// snow leaves it shown.
	for (const auto &row : rows) {
		sky->time_of_day = row.time;
		sky->rain_amount = row.rain;
		sky->snow_amount = row.snow;
		// Read before the step: a shown deer's timer falls in that frame, a hidden one's stands
		// still.
		const float idle_before = deer->idle_timer;
		step(1);
		EXPECT_EQ(deer->model->is_visible(), row.shown) << row.time << " " << row.rain << " " << row.snow;
		EXPECT_EQ(deer->idle_timer < idle_before, row.shown) << row.time;
	}
	// Hidden, a player close by neither counts nor scares it.
	sky->snow_amount = 0.5f;
	player->set_global_position(Vector3(1, 0, 0));
	step(3);
	EXPECT_TRUE(director->events.empty());
	EXPECT_FALSE(deer->is_fleeing());
}

TEST_F(DeerMeadowTest, APlayerOnTopSendsItNorthAndNoNeighboursMeanNoReactions) {
	add_meadow(0.05f);
	step(1);
	ASSERT_TRUE(deer->is_fleeing());
	// At 0.05 m the direction away from the player is not used; the flight goes along +z instead
	// of to x -22.
	EXPECT_TRUE(deer->move_to.is_equal_approx(Vector3(0, 0, 22.0f)));

	// A deer alone: always shown, never reports or flees; it still wanders.
	DeerMeadow *lonely = memnew(DeerMeadow);
	// This separate parent has no sky, player or director under it, so the deer finds no
	// neighbours.
	Node3D *elsewhere = memnew(Node3D);
	scene_root()->add_child(elsewhere);
	elsewhere->add_child(lonely);
	step(130);
	EXPECT_TRUE(lonely->model->is_visible());
	EXPECT_EQ(lonely->get_state(), DeerMeadow::STATE_WALKING);
	EXPECT_FALSE(lonely->is_fleeing());
}

TEST_F(DeerMeadowTest, AFreedPlayerCountsAsMissing) {
	add_meadow(10.0f);
	step(1);
	EXPECT_EQ(director->count("on_deer_seen"), 1);
	scene_root()->remove_child(player);
	memdelete(player);
	player = nullptr;
	// With a live player still at 10 m, these two frames would bring the count to 3.
	step(2);
	EXPECT_EQ(director->count("on_deer_seen"), 1);
}

// On open meadow: away from the spawn pad, and no water where a flight or a wander could take it.
TEST_F(DeerMeadowTest, TheMainScenePutsTheDeerOnDryMeadow) {
	const ScenePlacement placed = main_scene_placement<DeerMeadow>("DeerMeadow");
	ASSERT_TRUE(placed.found);
	const Vector3 at = placed.position;

	EXPECT_GE(Vector2(at.x, at.z).distance_to(Vector2(0.0f, -28.0f)), 15.0f);
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	EXPECT_NEAR(at.y, terrain->height_at(at.x, at.z) + 0.01f, 0.01f);
	// Rings 1 m apart out to 30 m, past the 22 m flight, with a point every 10 degrees; on the
	// last ring neighbouring points are about 5.2 m apart.
	for (float r = 0.0f; r <= 30.0f; r += 1.0f) {
		for (int k = 0; k < 36; k++) {
			const float a = 6.2831853f * static_cast<float>(k) / 36.0f;
			const float x = at.x + r * std::cos(a);
			const float z = at.z + r * std::sin(a);
			EXPECT_GT(terrain->height_at(x, z), terrain->water_level + 0.1f) << x << " " << z;
			EXPECT_FALSE(terrain->is_in_lake(x, z, 0.0f)) << x << " " << z;
		}
	}
}
