/*
 * Drives a CampCat through its choices of place, its purr, its hearts, its paw prints and petting,
 * one frame of 1/60 s at a time. The fixture adds only the neighbours a test asks for, and they go
 * in before the cat, whose READY fixes its home, shelter and yaw. After that the tests change the
 * weather or the player's seat by hand, let frames pass and read the cat's state. Several tests
 * leave out the terrain, bench, sky or director on purpose, to pin what the cat does without them.
 */
#include "entities/player_fixture.h"
#include "kit/random.h"
#include "props/camp_cat.h"
#include "props/scene_reach.h"
#include "wildlife_test_support.h"
#include "world/footprint_manager.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/decal.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>

#include <algorithm>
#include <cmath>

using namespace godot;

namespace {

// The point the cat turns to, written out here so that the expected yaws do not come from the
// cat's own code.
constexpr float FIRE_X = -8.6f;
constexpr float FIRE_Z = -13.5f;

// Height is left out because the seat and the ground under the cat can differ in y.
float horizontal(const Vector3 &p_a, const Vector3 &p_b) {
	return Vector2(p_a.x - p_b.x, p_a.z - p_b.z).length();
}

} // namespace

// The camp's cat beside an idle sky, a bench, a recording director and a real player held still, which the
// test seats and moves by hand.
class CampCatTest : public WildlifeTest {
protected:
	CampCat *cat = nullptr;
	Player *seated = nullptr;
	Node3D *bench = nullptr;

	Node3D *add_bench(const Vector3 &p_at) {
		bench = memnew(Node3D);
		bench->set_name("Bench");
		bench->set_position(p_at);
		scene_root()->add_child(bench);
		return bench;
	}
	Player *add_real_player(const Vector3 &p_at) {
		seated = memnew(Player);
		seated->set_name("Player");
		seated->set_position(p_at);
		scene_root()->add_child(seated);
		hold_still(seated);
		return seated;
	}
	// Writes the flag directly, so no seat, key press or player frame is needed. The player is
	// held still and stays as set until the next call.
	void sit(const Vector3 &p_at, bool p_sitting = true) {
		seated->set_global_position(p_at);
		seated->is_sitting = p_sitting;
	}
	CampCat *add_cat(const Vector3 &p_at = Vector3(-10.0f, 0.2f, -12.5f)) {
		cat = memnew(CampCat);
		cat->set_name("CampCat");
		cat->set_position(p_at);
		scene_root()->add_child(cat);
		return cat;
	}
	// Frames at 1/60 s until the cat has settled where it is going.
	void settle(int p_seconds = 12) { step(60 * p_seconds); }
	// Needs a director added first; only an empty hint list is handled.
	String last_hint() const { return director->hints.empty() ? String() : director->hints.back().first; }
};

TEST_F(CampCatTest, ThePurrLoopsTwoSecondsOfTheSameBytes) {
	const Ref<AudioStreamWAV> purr = CampCat::make_purr_stream();
	ASSERT_EQ(clip_length(purr), 44100);
	EXPECT_EQ(purr->get_format(), AudioStreamWAV::FORMAT_16_BITS);
	EXPECT_EQ(purr->get_mix_rate(), 22050);
	EXPECT_EQ(purr->get_loop_mode(), AudioStreamWAV::LOOP_FORWARD);
	EXPECT_EQ(purr->get_loop_begin(), 0);
	EXPECT_EQ(purr->get_loop_end(), 44100);
	EXPECT_EQ(CampCat::make_purr_stream()->get_data(), purr->get_data());
	EXPECT_EQ(clip_sample_at(purr, 0), 0);
	EXPECT_EQ(clip_sample_at(purr, 44099), 0);

	// A sample from the formula: the smoothed hash noise is carried from sample 0 on.
	float smooth = 0.0f;
	// Each step moves the value 6% of the way towards the new noise, so it depends on all the
	// samples before it and the loop has to start at 0.
	for (uint32_t i = 0; i <= 11025; i++) {
		smooth += (index_noise(i) - smooth) * 0.06f;
	}
	// Sample 11025 at 22050 a second is t = 0.5. There the 27.5 Hz sine is at -1, the 55 Hz one at
	// 0 and the swell at 0.55, so the tone's share is -0.5 · 0.55 · 0.6 · 0.55 · 9000 ≈ -817
	// before the noise.
	const float t = 0.5f;
	const float tone = 0.5f * std::sin(6.28318530718f * 27.5f * t) + 0.25f * std::sin(6.28318530718f * 55.0f * t);
	const float swell = 0.55f + 0.45f * std::sin(6.28318530718f * t);
	const float v = (tone * swell * 0.6f + 0.25f * smooth) * 0.55f;
	EXPECT_NEAR(clip_sample_at(purr, 11025), v * 9000.0f, 1.0f);
	int peak = 0;
	for (int64_t i = 0; i < 44100; i++) {
		peak = std::max(peak, std::abs(int(clip_sample_at(purr, i))));
	}
	EXPECT_GT(peak, 1500);
	EXPECT_LT(peak, 9000);
}

TEST_F(CampCatTest, TheCatStandsOnTheGroundAndFacesTheFire) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	struct Case {
		Vector3 at;
		float scene_yaw;
		float yaw;
	};
	// The yaw is atan2(dx, dz) because the head looks along +Z. The third case has the fire 2 m
	// away along -X, so atan2(-2, 0) gives -π/2.
	const Case cases[] = {
		{ Vector3(-10.0f, 3.0f, -12.5f), 0.0f, std::atan2(FIRE_X + 10.0f, FIRE_Z + 12.5f) },
		{ Vector3(-8.6f, 3.0f, -15.5f), 0.0f, 0.0f },
		{ Vector3(-6.6f, 3.0f, -13.5f), 0.0f, -1.5707964f },
		// Within about 3 cm of the fire's point the scene's own yaw stays.
		{ Vector3(-8.58f, 3.0f, -13.49f), 0.7f, 0.7f },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.at.x);
		CampCat *placed = memnew(CampCat);
		placed->set_name("CampCat");
		placed->set_position(c.at);
		placed->set_rotation(Vector3(0, c.scene_yaw, 0));
		// READY runs inside this call, so height, yaw and home can be checked without a step.
		scene_root()->add_child(placed);
		EXPECT_FLOAT_EQ(placed->get_global_position().y, terrain->height_at(c.at.x, c.at.z) + 0.01f);
		EXPECT_NEAR(placed->get_rotation().y, c.yaw, 1e-5f);
		EXPECT_EQ(placed->home_pos, placed->get_global_position());
		// The head looks along local +Z.
		const Vector3 look = placed->get_global_transform().basis.get_column(2);
		if (c.scene_yaw == 0.0f) {
			EXPECT_TRUE(Vector2(look.x, look.z).normalized().is_equal_approx(Vector2(FIRE_X - c.at.x, FIRE_Z - c.at.z).normalized()));
		}
		// The step lets the queued deletion happen, so the next case's cat enters under the same
		// name with no other beside it.
		placed->queue_free();
		step();
	}
}

TEST_F(CampCatTest, TheCatChoosesHomeShelterOrThePlaceBesideTheSeatedPlayer) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	add_sky();
	add_bench(Vector3(-15.6f, -0.13f, -15.5f));
	add_real_player(Vector3(0, 5, -28));
	add_cat();
	const Vector3 home = cat->home_pos;
	// The shelter lies 0.15 along X and 0.55 along Z from the bench, at the ground's height there
	// and not the bench's.
	const Vector3 shelter(-15.45f, terrain->height_at(-15.45f, -14.95f) + 0.01f, -14.95f);
	EXPECT_TRUE(cat->shelter_pos.is_equal_approx(shelter));

	enum Place { HOME,
		SHELTER,
		BESIDE };
	struct Case {
		float rain;
		float snow;
		float seat_distance; // from home along +X; 0 for a player standing far away
		Place place;
	};
	// The limits themselves do not count: rain must pass 0.42, snow must pass 0.7, and the seat
	// must be nearer than 8 m. A seated player in range wins over bad weather, as the sixth row
	// shows. The 8 m are measured from home: in the seventh row the cat starts beside the old
	// seat, less than 6 m from the new one, and still goes home.
	const Case cases[] = {
		{ 0.42f, 0.0f, 0.0f, HOME },
		{ 0.0f, 0.7f, 0.0f, HOME },
		{ 0.43f, 0.0f, 0.0f, SHELTER },
		{ 0.0f, 0.71f, 0.0f, SHELTER },
		{ 0.0f, 0.0f, 3.0f, BESIDE },
		{ 0.9f, 0.9f, 3.0f, BESIDE },
		{ 0.0f, 0.0f, 8.0f, HOME },
		{ 0.9f, 0.0f, 8.0f, SHELTER },
		{ 0.0f, 0.0f, 7.9f, BESIDE },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.rain) + " " + std::to_string(c.snow) + " " + std::to_string(c.seat_distance));
		sky->rain_amount = c.rain;
		sky->snow_amount = c.snow;
		const Vector3 seat = home + Vector3(c.seat_distance, 0, 0);
		sit(c.seat_distance > 0.0f ? seat : Vector3(0, 5, -28), c.seat_distance > 0.0f);
		// The rows share one cat, which sets out from wherever the last row left it, so it gets 20
		// s to cross from any place to any other.
		settle(20);
		const Vector3 at = cat->get_global_position();
		switch (c.place) {
			case HOME:
				EXPECT_LT(at.distance_to(home), 0.01f);
				EXPECT_FALSE(cat->get_sitting_beside());
				break;
			case SHELTER:
				EXPECT_LT(at.distance_to(shelter), 0.01f);
				EXPECT_TRUE(cat->get_at_shelter());
				EXPECT_FALSE(cat->get_sitting_beside());
				break;
			case BESIDE:
				EXPECT_NEAR(horizontal(at, seat), 0.72f, 0.01f);
				EXPECT_NEAR(at.y, terrain->height_at(at.x, at.z) + 0.01f, 0.01f);
				EXPECT_TRUE(cat->get_sitting_beside());
				EXPECT_TRUE(cat->get_is_curled());
				break;
		}
	}
}

TEST_F(CampCatTest, BesideTheSeatedPlayerItCurlsUpAndShowsItsHeartsOnce) {
	add_sky();
	add_real_player(Vector3(0, 5, -28));
	add_cat(Vector3(-10.0f, 0.2f, -12.5f));
	CPUParticles3D *hearts = cat->hearts;
	// Restarts are compared with this count, so any made during setup do not matter.
	const uint64_t before = hearts->_standin_get_restart_count();
	EXPECT_FALSE(cat->get_hearts_emitting());
	// Seated 3 m west of home: the cat comes from the east and settles on the player's east side.
	const Vector3 seat(-13.0f, 0.2f, -12.5f);
	sit(seat);
	bool arrived = false;
	for (int k = 0; k < 60 * 12; k++) {
		step();
		const float r = horizontal(cat->get_global_position(), seat + Vector3(0.72f, 0, 0));
		// Only the first frame within 0.38 m of the resting place is checked, which ties the
		// hearts to arrival and not to sitting down or coming to rest. The same count after the
		// loop shows that they did not come again.
		if (!arrived && r < 0.38f) {
			arrived = true;
			EXPECT_EQ(hearts->_standin_get_restart_count(), before + 1) << k;
			EXPECT_TRUE(cat->get_hearts_emitting());
		}
	}
	ASSERT_TRUE(arrived);
	EXPECT_EQ(hearts->_standin_get_restart_count(), before + 1);
	EXPECT_TRUE(cat->get_global_position().is_equal_approx(seat + Vector3(0.72f, 0, 0)));
	EXPECT_NEAR(cat->get_curl_mix(), 1.0f, 1e-3f);
	EXPECT_TRUE(cat->get_purr_playing());
	// Curled up it is flatter and wider.
	EXPECT_NEAR(cat->body->get_scale().x, 1.1f, 1e-3f);
	EXPECT_LT(cat->body->get_scale().y, 0.78f);

	// Standing up re-arms the hearts for the next stay.
	sit(seat, false);
	// One frame is enough to re-arm, long before the cat has uncurled or reached home.
	step();
	EXPECT_FALSE(cat->hearts_shown);
	settle();
	EXPECT_LT(cat->get_curl_mix(), 0.01f);
	sit(seat);
	settle();
	EXPECT_EQ(hearts->_standin_get_restart_count(), before + 2);
}

// With no distance between cat and player there is no direction to keep to, so a fixed side has to
// be taken.
TEST_F(CampCatTest, OnThePlayersExactSpotItSettlesOnTheirPlusXSide) {
	add_real_player(Vector3(0, 5, -28));
	add_cat(Vector3(-10.0f, 0.2f, -12.5f));
	const Vector3 seat = cat->get_global_position();
	sit(seat);
	settle();
	EXPECT_TRUE(cat->get_global_position().is_equal_approx(seat + Vector3(0.72f, 0, 0)));
	// Without a terrain the place beside takes the player's height.
	EXPECT_FLOAT_EQ(cat->get_global_position().y, seat.y);
	// Its yaw stays the one set at READY.
	EXPECT_NEAR(cat->get_rotation().y, std::atan2(FIRE_X + 10.0f, FIRE_Z + 12.5f), 1e-5f);
}

TEST_F(CampCatTest, APlainNodeAsPlayerIsNeverSeatedButStillDrawsThePurr) {
	// This player has no sitting state, only a position. It stands 1.5 m from the cat, near enough
	// for the purr and the lifted head, and later moves 17.5 m away, where both end.
	add_player(Vector3(-10.0f, 0.2f, -14.0f));
	add_cat(Vector3(-10.0f, 0.2f, -12.5f));
	settle(3);
	EXPECT_FALSE(cat->get_sitting_beside());
	EXPECT_TRUE(cat->get_purr_playing());
	EXPECT_NEAR(cat->head->get_rotation().x, -0.38f, 1e-3f);
	player->set_global_position(Vector3(-10.0f, 0.2f, -30.0f));
	settle(4);
	EXPECT_FALSE(cat->get_purr_playing());
	EXPECT_FALSE(cat->purr_player->is_playing());
	EXPECT_NEAR(cat->head->get_rotation().x, 0.0f, 1e-3f);
}

TEST_F(CampCatTest, WalkingLeavesPawPrintPairsAndRestingLeavesNone) {
	FootprintManager *prints = memnew(FootprintManager);
	prints->set_name("FootprintManager");
	scene_root()->add_child(prints);
	ASSERT_EQ(FootprintManager::instance, prints);
	add_real_player(Vector3(0, 5, -28));
	add_cat(Vector3(-10.0f, 0.2f, -12.5f));
	step(2);
	// Resting at home the cat lays nothing, however far its last print lies.
	const int resting = prints->get_active_count();
	step(120);
	EXPECT_EQ(prints->get_active_count(), resting);

	sit(Vector3(-13.0f, 0.2f, -12.5f));
	step(30);
	const int walking = prints->get_active_count();
	EXPECT_GT(walking, resting);
	EXPECT_EQ((walking - resting) % 2, 0);
	// next_slot is the one to be written next, so the newest print is one before it. Adding
	// POOL_SIZE first keeps the index from going negative: slot 0 leads back to POOL_SIZE - 1. The
	// pair is laid left first, then right.
	const int last = (prints->next_slot + FootprintManager::POOL_SIZE - 1) % FootprintManager::POOL_SIZE;
	const Decal *right = prints->slots[last].decal;
	const Decal *left = prints->slots[(last + FootprintManager::POOL_SIZE - 1) % FootprintManager::POOL_SIZE].decal;
	EXPECT_EQ(right->get_texture(Decal::TEXTURE_ALBEDO), prints->textures[FootprintManager::TYPE_PAW]);
	EXPECT_EQ(left->get_texture(Decal::TEXTURE_ALBEDO), prints->textures[FootprintManager::TYPE_PAW]);
	// The pair straddles the path west, 0.11 m apart across it.
	const Vector3 across = right->get_global_position() - left->get_global_position();
	EXPECT_NEAR(std::fabs(across.z), 0.11f, 1e-3f);
	EXPECT_NEAR(across.x, 0.0f, 1e-3f);
	EXPECT_NEAR(cat->last_print_pos.x, 0.5f * (right->get_global_position().x + left->get_global_position().x), 1e-3f);
	// A cat's print is a paw print at 0.42 of its full size across the ground, full depth.
	prints->spawn_footprint(FootprintManager::TYPE_PAW, Vector3(0, 0.2f, 0), 0.0f, 1.0f);
	// The comparison print went into the slot right after the pair, as no frame has run since last
	// was worked out.
	const Vector3 full = prints->slots[(last + 1) % FootprintManager::POOL_SIZE].decal->get_size();
	for (const Decal *paw : { right, left }) {
		EXPECT_NEAR(paw->get_size().x, 0.42f * full.x, 1e-6f);
		EXPECT_NEAR(paw->get_size().y, full.y, 1e-6f);
		EXPECT_NEAR(paw->get_size().z, 0.42f * full.z, 1e-6f);
	}

	settle();
	const int settled = prints->get_active_count();
	step(120);
	EXPECT_EQ(prints->get_active_count(), settled);
}

TEST_F(CampCatTest, APetSendsTheEventThenTheHintAndEveryPressPetsAgain) {
	add_sky();
	add_director();
	add_cat();
	const uint64_t before = cat->hearts->_standin_get_restart_count();
	// The presses come half a second apart, well inside the 2.4 s of a pet, so each one must reset
	// the time instead of being ignored or added on.
	for (int press = 1; press <= 3; press++) {
		cat->call("interact", Vector3());
		EXPECT_FLOAT_EQ(float(cat->call("get_pet_time")), 2.4f);
		EXPECT_EQ(cat->hearts->_standin_get_restart_count(), before + press);
		EXPECT_TRUE(cat->purr_player->is_playing());
		EXPECT_EQ(director->count("on_cat_petted"), press);
		EXPECT_EQ(last_hint(), String::utf8("猫咪眯起眼睛 · 呼噜声更响了"));
		EXPECT_FLOAT_EQ(director->hints.back().second, 3.0f);
		step(30);
	}
	// The order matters as well as the count: each press sends its event before its hint.
	const std::vector<std::string> expected = { "on_cat_petted", "flash_hint", "on_cat_petted", "flash_hint", "on_cat_petted", "flash_hint" };
	EXPECT_EQ(director->calls, expected);
	// The pet lifts the head and makes the purr louder for 2.4 s.
	EXPECT_TRUE(cat->get_purr_playing());
	EXPECT_NEAR(cat->purr_player->get_volume_db(), 4.0f + 10.0f * cat->purr_mix - 30.0f, 1e-4f);
	EXPECT_LT(cat->head->get_rotation().x, -0.3f);
	// With the 30 frames after the last press this makes 2.5 s, just past the end of the pet.
	step(120);
	EXPECT_EQ(cat->get_pet_time(), 0.0f);
}

TEST_F(CampCatTest, InHeavyRainThePurrAPetStartedStopsAtOnce) {
	add_sky();
	add_director();
	add_cat();
	struct Case {
		float rain;
		bool purrs;
	};
	// Rain of exactly 0.5 already counts as heavy; 0.49 does not.
	const Case cases[] = { { 0.5f, false }, { 0.9f, false }, { 0.49f, true } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.rain);
		sky->rain_amount = c.rain;
		// Five seconds outlast the previous case's pet, so each case starts unpetted and with the
		// mix settled to its rain.
		step(300);
		cat->interact(Vector3());
		EXPECT_TRUE(cat->purr_player->is_playing());
		step();
		EXPECT_EQ(cat->purr_player->is_playing(), c.purrs);
		EXPECT_EQ(cat->get_purr_playing(), c.purrs);
	}
	// The hearts, the event and the hint come in the rain as well.
	EXPECT_EQ(director->count("on_cat_petted"), 3);
}

TEST_F(CampCatTest, InHeavyRainALoudPurrStopsInTheFrameAfterItsMixFallsToThreeHundredths) {
	add_sky();
	add_director();
	add_cat();
	sky->rain_amount = 0.5f;
	step();
	// Set by hand to begin from a known loudness; the time worked out at the end depends on it.
	cat->purr_mix = 0.5f;
	cat->interact(Vector3());
	float before = cat->purr_mix;
	int guard = 0;
	// The cap of 600 frames makes a purr that never stops fail the assert below instead of hanging
	// the test. When the purr has stopped, the second condition is not evaluated, so guard equals
	// the number of frames stepped.
	while (cat->purr_player->is_playing() && guard++ < 600) {
		before = cat->purr_mix;
		step();
	}
	ASSERT_FALSE(cat->purr_player->is_playing());
	// The frame that stopped it eased the mix from above 0.03 to 0.03 or less.
	EXPECT_GT(before, 0.03f);
	EXPECT_LE(cat->purr_mix, 0.03f);
	EXPECT_FALSE(cat->get_purr_playing());
	// From 0.5 at a rate of 2.5 a second: ln(0.5 / 0.03) / 2.5 ≈ 1.125 s.
	EXPECT_NEAR(guard / 60.0f, 1.125f, 1.5f / 60.0f);
}

TEST_F(CampCatTest, WithoutABenchTheShelterIsHomeAndWithoutAnyNeighbourNothingBreaks) {
	add_sky();
	sky->rain_amount = 1.0f;
	add_cat(Vector3(-10.0f, 0.2f, -12.5f));
	// With no terrain, bench, player or director present, the cat must keep the exact position it
	// was given, and petting it must still work.
	settle(2);
	EXPECT_TRUE(cat->get_at_shelter());
	EXPECT_TRUE(cat->get_global_position().is_equal_approx(Vector3(-10.0f, 0.2f, -12.5f)));
	EXPECT_TRUE(cat->get_purr_ready());
	EXPECT_FALSE(cat->get_purr_playing());
	cat->interact(Vector3());
	EXPECT_EQ(cat->get_pet_time(), 2.4f);
}

TEST_F(CampCatTest, TheMainSceneSetsTheCatBesideTheFire) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	const ScenePlacement placed = main_scene_placement<CampCat>("CampCat");
	const ScenePlacement fire = main_scene_placement<Interactable>("Campfire");
	ASSERT_TRUE(placed.found);
	ASSERT_TRUE(fire.found);
	// The height saved in the scene has to agree with the terrain, so the cat does not jump when
	// READY sets it on the ground.
	EXPECT_NEAR(placed.position.y, terrain->height_at(placed.position.x, placed.position.z) + 0.01f, 0.005f);
	EXPECT_GT(placed.position.y, terrain->water_level + 0.1f);
	EXPECT_FALSE(terrain->is_in_lake(placed.position.x, placed.position.z, 0.3f));
	// Near the fire, but outside its reach plus a metre, so each answers where the player stands.
	const float apart = horizontal(placed.position, fire.position);
	EXPECT_GE(apart, 3.8f);
	EXPECT_LE(apart, 5.0f);
	EXPECT_EQ(usables_too_close("CampCat"), std::vector<std::string>());
	// The spawn pad stays clear.
	EXPECT_GT(Vector2(placed.position.x, placed.position.z).distance_to(Vector2(0, -28)), 5.0f);
}
