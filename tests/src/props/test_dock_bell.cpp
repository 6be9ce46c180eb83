/*
 * Checks a bell on the shore: how it stands, its computed tone, its swing after a ring, and where
 * the main scene puts it. Ringing sets a countdown, starts the tone and shows a hint; each frame
 * lowers the countdown and derives the swing from the time left, so the motion fades out and ends
 * upright. Ringing again resets both countdown and sound. The last test needs no live bell: it
 * reads placements from the main scene and compares them with terrain, dock, boat and other usable
 * things.
 */
#include "props/dock_bell.h"
#include "props/rowboat.h"
#include "props/scene_reach.h"
#include "wildlife_test_support.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>

#include <cmath>
#include <cstdlib>

using namespace godot;

// Keeps the bell under test; the scene root owns the node after add_child.
class DockBellTest : public WildlifeTest {
protected:
	DockBell *bell = nullptr;

	// The position is set before the bell enters the tree, so it is known when the bell looks for
	// the ground. Terrain must already have been added if the test wants it to snap.
	DockBell *add_bell(const Vector3 &p_position) {
		bell = memnew(DockBell);
		bell->set_name("DockBell");
		bell->set_position(p_position);
		scene_root()->add_child(bell);
		return bell;
	}
	// The swing is the pivot's roll about z, read from the node that is drawn.
	float swing() const { return bell->bell_pivot->get_rotation().z; }
};

TEST_F(DockBellTest, StandsOnTheShoreWithItsBellOnThePivotAndItsCordOnThePost) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	add_bell(Vector3(-5, 4, -9.1f));
	const float ground = terrain->height_at(-5, -9.1f);
	EXPECT_FLOAT_EQ(bell->get_global_position().y, ground);
	EXPECT_TRUE(Vector3(bell->call("get_interact_pos")).is_equal_approx(Vector3(-5, ground + 1.25f, -9.1f)));
	EXPECT_FLOAT_EQ(float(bell->call("get_interact_distance")), 2.2f);
	EXPECT_FALSE(bool(bell->call("requires_line_of_sight")));
	EXPECT_TRUE(bell->is_in_group("interactables"));

	ASSERT_NE(bell->bell_pivot, nullptr);
	EXPECT_EQ(bell->bell_pivot, bell->get_node_or_null(NodePath("Bell")));
	EXPECT_EQ(bell->bell_pivot->get_position(), Vector3(0.3f, 1.42f, 0));
	// Body and clapper swing with the pivot; post, arm and cord stay on the node.
	EXPECT_EQ(bell->bell_pivot->get_child_count(), 2);
	AudioStreamPlayer3D *voice = Object::cast_to<AudioStreamPlayer3D>(bell->get_node_or_null(NodePath("BellVoice")));
	ASSERT_EQ(voice, bell->bell_player);
	ASSERT_NE(voice, nullptr);
	EXPECT_EQ(voice->get_stream(), bell->bell_stream);
	EXPECT_FLOAT_EQ(voice->get_volume_db(), -6.0f);
	EXPECT_FLOAT_EQ(voice->get_max_distance(), 60.0f);
	EXPECT_EQ(voice->get_position(), Vector3(0.3f, 1.35f, 0));
}

TEST_F(DockBellTest, TheToneIsTwoPointTwoSecondsOfFourDecayingPartials) {
	const Ref<AudioStreamWAV> tone = DockBell::make_bell_tone();
	ASSERT_TRUE(tone.is_valid());
	// 2.2 s at 22050 samples a second is 48510 samples.
	EXPECT_EQ(clip_length(tone), 48510);
	EXPECT_EQ(tone->get_loop_mode(), AudioStreamWAV::LOOP_DISABLED);
	EXPECT_EQ(tone->get_mix_rate(), 22050);
	EXPECT_FALSE(tone->is_stereo());
	EXPECT_EQ(clip_sample_at(tone, 0), 0);

	// Against the tone worked out in double precision: the last bit may differ, never more.
	const double freq[4] = { 620, 930, 1480, 2210 };
	const double amp[4] = { 0.5, 0.3, 0.16, 0.08 };
	int peak = 0;
	for (int64_t i = 0; i < 48510; i++) {
		peak = std::max(peak, std::abs(int(clip_sample_at(tone, i))));
	}
	EXPECT_LE(peak, 22000);
	EXPECT_GT(peak, 15000);
	// The chosen samples cover the edges: 110 and 111 lie on either side of the 5 ms attack's end
	// at 110.25, 22050 is one second in, and 48509 is the last one.
	for (int64_t i : { 1, 55, 110, 111, 2000, 22050, 48509 }) {
		const double t = double(i) / 22050.0;
		double sum = 0.0;
		for (int k = 0; k < 4; k++) {
			// Higher partials die away faster. Together with the overall decay of 1.8, the first
			// falls at 2.8 per second and the fourth at 4.3.
			sum += amp[k] * std::sin(2.0 * M_PI * freq[k] * t) * std::exp(-(1.0 + 0.5 * k) * t);
		}
		// The attack factor climbs from 0 to 1 over 5 ms and then stays at 1, so the tone starts
		// from silence without a click.
		const double value = sum * std::min(t / 0.005, 1.0) * std::exp(-1.8 * t) * 22000.0;
		EXPECT_NEAR(clip_sample_at(tone, i), std::trunc(value), 2.0) << i;
	}
}

TEST_F(DockBellTest, ARingSwingsTheBellForTwoPointFourSecondsThenItHangsStraight) {
	add_director();
	add_bell(Vector3());
	step(2);
	EXPECT_EQ(swing(), 0.0f);
	EXPECT_FALSE(bool(bell->call("get_ringing")));

	bell->call("interact", Vector3(1, 0, 0));
	EXPECT_TRUE(bell->get_ringing());
	EXPECT_TRUE(bell->bell_player->is_playing());
	ASSERT_EQ(director->hints.size(), 1u);
	EXPECT_EQ(director->hints[0].first, String::utf8("铜铃在水面上荡开 · 远处有鸟惊起"));
	EXPECT_FLOAT_EQ(director->hints[0].second, 2.8f);

	float widest = 0.0f;
	// The ring lasts 2.4 s, or 144 frames. After 142 of them about 0.033 s is left, so the bell is
	// still ringing on every pass; the four further frames below carry it past the end.
	for (int k = 0; k < 142; k++) {
		step(1);
		const float t = bell->ring_time;
		// Here t is the time left, not the time elapsed, so the width 0.25 * t shrinks from 0.6 at
		// the start to 0.
		EXPECT_FLOAT_EQ(swing(), 0.25f * t * std::sin(18.0f * t)) << k;
		widest = std::max(widest, std::fabs(swing()));
		ASSERT_TRUE(bell->get_ringing()) << k;
	}
	EXPECT_GT(widest, 0.5f);
	EXPECT_LE(widest, 0.6f);
	step(4);
	EXPECT_FALSE(bell->get_ringing());
	// The rotation must be exactly zero, with no leftover tilt from the last swing.
	EXPECT_EQ(bell->bell_pivot->get_rotation(), Vector3(0, 0, 0));
	EXPECT_EQ(String(bell->call("get_prompt")), String::utf8("按 E 摇一下铜铃"));
}

TEST_F(DockBellTest, APressWhileItSwingsRestartsTheSwingAndTheTone) {
	add_director();
	add_bell(Vector3());
	bell->interact(Vector3());
	step(60);
	EXPECT_NEAR(bell->ring_time, 1.4f, 1e-4f);
	const float heard = bell->bell_player->get_playback_position();
	bell->interact(Vector3());
	// One second in, 1.4 s were left. A second ring sets the countdown to 2.4 and doesn't add to
	// it, which would give 3.8.
	EXPECT_FLOAT_EQ(bell->ring_time, 2.4f);
	EXPECT_LT(bell->bell_player->get_playback_position(), heard);
	EXPECT_EQ(int(bell->call("get_rings")), 2);
	EXPECT_EQ(director->hints.size(), 2u);
	// Without the restart the swing would have ended after 84 more frames. With it, frame 140 is
	// still ringing and frame 145 is past the 144th.
	step(140);
	EXPECT_TRUE(bell->get_ringing());
	step(5);
	EXPECT_FALSE(bell->get_ringing());
	EXPECT_EQ(bell->bell_pivot->get_rotation(), Vector3());
}

// The bell and the fish rack stand east along the shore from the dock's landward end, where the beach's
// shells and ship parts and the camp's fire leave them room; the trinkets keep the dock's west side.
TEST_F(DockBellTest, TheMainSceneStandsTheBellAndTheRackOnTheShoreBesideTheDockClearOfTheBoat) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	// The boat is created outside the tree just to read its default mooring and reach. Both are
	// copied before the delete, which is needed because no parent owns it.
	Rowboat *boat = memnew(Rowboat);
	const Vector3 moored = boat->start_position;
	const float boat_reach = boat->get_interact_distance();
	memdelete(boat);
	// Bounds for one placement: the x range it must stand in, and its greatest distance in plan
	// from the dock's landward end at (-6, -11.9).
	struct Place {
		const char *name;
		float west;
		float east;
		float from_dock;
	};
	for (const Place &p : { Place{ "DockBell", -6.0f, 3.0f, 7.5f }, Place{ "FishDryingRack", -6.0f, 3.0f, 9.0f } }) {
		// Looked up as the common Interactable type, so one loop serves both the bell and the
		// rack.
		const ScenePlacement placed = main_scene_placement<Interactable>(p.name);
		ASSERT_TRUE(placed.found) << p.name;
		const Vector3 at = placed.position;
		EXPECT_NEAR(at.y, terrain->height_at(at.x, at.z), 0.005f) << p.name;
		EXPECT_GT(at.y, terrain->water_level + 0.25f) << p.name;
		EXPECT_GE(at.x, p.west) << p.name;
		EXPECT_LE(at.x, p.east) << p.name;
		EXPECT_LT(Vector2(at.x, at.z).distance_to(Vector2(-6.0f, -11.9f)), p.from_dock) << p.name;
		// A metre more than the boat's own reach keeps a player at the boat from being in range of
		// both.
		EXPECT_GT(at.distance_to(moored), boat_reach + 1.0f) << p.name;
		// Comparing with an empty list, not just testing for emptiness, makes a failure print the
		// names that are too close.
		EXPECT_EQ(usables_too_close(p.name), std::vector<std::string>()) << p.name;
	}
}
