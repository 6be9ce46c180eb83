/*
 * Checks the ambience node's synthesised clips, its layer levels and its pause rules by reading
 * the node's own fields after stepping the test tree frame by frame. The fixture puts a sky and a
 * player under the scene root first; each test then sets what the start must see and adds the
 * ambience itself. Levels are smoothed over frames, so the tests step hundreds of frames before
 * they compare settled values.
 */
#include "world/ambience.h"
#include "world/sky_cycle.h"

#include "test_support.h"

#include <godot_cpp/classes/audio_stream_player.hpp>
#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/variant/utility_functions.hpp>

#include <cmath>
#include <cstdlib>
#include <functional>

using namespace godot;

namespace {

// Joins the clip's bytes in pairs, low byte first, so 0x34 0x12 becomes 0x1234 and 0xFF 0xFF
// becomes −1. An odd last byte would be dropped by the halved size.
std::vector<int16_t> samples_of(const Ref<AudioStreamWAV> &p_clip) {
	PackedByteArray data = p_clip->get_data();
	std::vector<int16_t> out(size_t(data.size() / 2));
	for (size_t i = 0; i < out.size(); i++) {
		out[i] = int16_t(uint16_t(data[int64_t(2 * i)]) | (uint16_t(data[int64_t(2 * i + 1)]) << 8));
	}
	return out;
}

class AmbienceTest : public GameTest {
protected:
	SkyCycle *sky = nullptr;
	Node3D *player = nullptr;
	Ambience *ambience = nullptr;

	// Leaves the ambience out, so that a test can still change the hour, move the player or clear
	// the warnings before the node enters the tree.
	void SetUp() override {
		GameTest::SetUp();
		// No sound files: every layer is synthesised (or silent).
		use_res_dir(temp_dir());
		sky = add_idle<SkyCycle>("SkyCycle");
		sky->set_time_of_day(0.5f);
		player = memnew(Node3D);
		player->set_name("Player");
		// Outdoors, far from the lake and the cabin fire.
		player->set_position(Vector3(60.0f, 0.0f, -60.0f));
		scene_root()->add_child(player);
	}

	void add_ambience() {
		ambience = memnew(Ambience);
		ambience->set_name("Ambience");
		scene_root()->add_child(ambience);
	}

	// Converts a linear level to decibels: 0.158489317 gives −16. A level of 0 gives minus
	// infinity, so silent layers are compared by their linear level instead.
	static float db_of(float p_level) { return 20.0f * std::log10(p_level); }
};

TEST_F(AmbienceTest, SynthesisedLoopsJoinWithoutAStepAndRepeatBitForBit) {
	struct Loop {
		const char *name;
		std::function<Ref<AudioStreamWAV>()> make;
		int frames;
	};
	// Each entry holds a factory and not a finished clip, because the test builds every loop twice
	// to compare the results.
	const std::vector<Loop> loops = {
		{ "wind", [] { return Ambience::make_wind(false); }, Ambience::WIND_FRAMES },
		{ "snow wind", [] { return Ambience::make_wind(true); }, Ambience::WIND_FRAMES },
		{ "rain", [] { return Ambience::make_rain(); }, Ambience::RAIN_FRAMES },
		{ "water lap", [] { return Ambience::make_water_lap(); }, Ambience::WATER_LAP_FRAMES },
	};
	for (const Loop &loop : loops) {
		Ref<AudioStreamWAV> clip = loop.make();
		ASSERT_TRUE(clip.is_valid()) << loop.name;
		EXPECT_EQ(clip->get_format(), AudioStreamWAV::FORMAT_16_BITS) << loop.name;
		EXPECT_EQ(clip->get_mix_rate(), 22050) << loop.name;
		EXPECT_FALSE(clip->is_stereo()) << loop.name;
		EXPECT_EQ(clip->get_loop_mode(), AudioStreamWAV::LOOP_FORWARD) << loop.name;
		EXPECT_EQ(clip->get_loop_begin(), 0) << loop.name;
		EXPECT_EQ(clip->get_loop_end(), loop.frames) << loop.name;
		std::vector<int16_t> s = samples_of(clip);
		ASSERT_EQ(s.size(), size_t(loop.frames)) << loop.name;
		// The step from the last sample back to the first is one of the clip's ordinary steps: the head
		// starts fully on the continuation of the tail.
		int largest_step = 0;
		for (size_t i = 1; i < s.size(); i++) {
			largest_step = std::max(largest_step, std::abs(int(s[i]) - int(s[i - 1])));
		}
		const int seam = std::abs(int(s.front()) - int(s.back()));
		EXPECT_LE(seam, largest_step) << loop.name;
		// A clip of equal samples would pass the seam check with 0 ≤ 0; this rules it out.
		EXPECT_GT(largest_step, 0) << loop.name;
		// Fails if a factory carried generator state over from its first call.
		EXPECT_EQ(samples_of(loop.make()), s) << loop.name << " repeats bit for bit";
	}
}

TEST_F(AmbienceTest, CallsStayInsideTheirHeadroomAndDrawFromTheNodeGenerator) {
	add_ambience();
	struct Call {
		const char *name;
		Ref<AudioStream> stream;
		int frames;
		int limit;
	};
	// The cricket may use the full positive range: 32767 excludes only a sample of −32768, whose
	// absolute value is 32768. The other three must stay at or below 32000.
	const std::vector<Call> calls = {
		{ "cricket", ambience->cricket_stream, Ambience::CRICKET_FRAMES, 32767 },
		{ "loon", ambience->loon_stream, Ambience::LOON_FRAMES, 32000 },
		{ "owl", ambience->owl_stream, Ambience::OWL_FRAMES, 32000 },
		{ "gull", ambience->gull_stream, Ambience::GULL_FRAMES, 32000 },
	};
	for (const Call &call : calls) {
		// The cast leaves a null reference if the stream is of another class, which the next
		// assertion catches.
		Ref<AudioStreamWAV> clip = call.stream;
		ASSERT_TRUE(clip.is_valid()) << call.name;
		EXPECT_EQ(clip->get_loop_mode(), AudioStreamWAV::LOOP_DISABLED) << call.name;
		std::vector<int16_t> s = samples_of(clip);
		ASSERT_EQ(s.size(), size_t(call.frames)) << call.name;
		int peak = 0;
		for (int16_t v : s) {
			peak = std::max(peak, std::abs(int(v)));
		}
		EXPECT_LE(peak, call.limit) << call.name;
		EXPECT_GT(peak, 1000) << call.name << " is audible";
	}
	// The dither of loon, owl and gull takes one draw per sample, in that order, before any call timer.
	std::mt19937 reference(2026);
	// The comparison covers the generator's whole state, so one draw too many or too few fails. It
	// holds only because no frame has been stepped since the node was added.
	reference.discard(Ambience::LOON_FRAMES + Ambience::OWL_FRAMES + Ambience::GULL_FRAMES);
	EXPECT_EQ(ambience->rng, reference);
}

TEST_F(AmbienceTest, TheFireplaceWarningNamesTheMissingLoop) {
	// Must come before the node is added, so that the count below covers only what its start
	// reports.
	standin::clear_warnings();
	add_ambience();
	ASSERT_EQ(standin::warnings().size(), 1u);
	EXPECT_EQ(standin::warnings()[0].text, "Ambience: 缺少 assets/audio/cabin_fireplace_loop.wav（用 tools/make_fireplace_loop.py 生成），退回原始 cabin_fireplace.mp3 ——它 RMS 只有 -50.8dB，基本听不见。");
	// Without the files the birds and the fire stay silent; the other loops are synthesised.
	EXPECT_TRUE(ambience->birds_stream.is_null());
	EXPECT_TRUE(ambience->fire_stream.is_null());
	EXPECT_TRUE(ambience->bgm_player == nullptr);
	for (const char *name : { "Wind", "WindSnow", "RainLayer", "Birds", "WaterLap", "Fireplace", "Cricket", "Loon", "Owl", "Gull" }) {
		EXPECT_NE(ambience->get_node_or_null(NodePath(name)), nullptr) << name;
	}
}

TEST_F(AmbienceTest, ADryDayOutdoorsSettlesTheWindAtItsLevel) {
	add_ambience();
	// Time for the smoothed levels to come within 0.05 dB of their targets.
	tree_->step(600);
	// Half the −18 dB wind in each of the two wind layers: about −24 dB.
	EXPECT_NEAR(db_of(ambience->wind_level), -24.02f, 0.05f);
	EXPECT_NEAR(db_of(ambience->windsnow_level), -24.02f, 0.05f);
	EXPECT_NEAR(ambience->wind_player->get_volume_db(), -24.02f, 0.05f);
	EXPECT_FALSE(ambience->wind_player->get_stream_paused());
	EXPECT_FALSE(ambience->windsnow_player->get_stream_paused());
	// Birds at −17 dB by day, no rain, and nothing from the far lake and fire.
	EXPECT_NEAR(db_of(ambience->birds_level), -17.0f, 0.05f);
	EXPECT_EQ(ambience->rain_level, 0.0f);
	EXPECT_TRUE(ambience->rain_player->get_stream_paused());
	EXPECT_FLOAT_EQ(ambience->lap_player->get_volume_db(), -60.0f);
	EXPECT_TRUE(ambience->fire_player->get_stream_paused());
}

TEST_F(AmbienceTest, AtMasterZeroTheLoopsRestAndTheCallsPlayAtTheirFloor) {
	// Night, set before the node is added: the calls can then sound while the birds stay silent.
	sky->set_time_of_day(0.0f);
	add_ambience();
	ambience->set_master(0.0f);
	std::map<std::string, float> heard;
	// 2400 frames, polled one at a time because a call plays once and stops; the map keeps the
	// last volume seen for each.
	for (int i = 0; i < 60 * 40; i++) {
		tree_->step(1);
		for (AudioStreamPlayer *call : { ambience->cricket_player, ambience->loon_player, ambience->owl_player }) {
			if (call->is_playing()) {
				heard[std::string(String(call->get_name()).utf8().get_data())] = call->get_volume_db();
			}
		}
	}
	// A call that never played would read as 0 from the map and fail. The expected values lie 42,
	// 39 and 41 dB below the −60 dB at which the loops rest.
	EXPECT_NEAR(heard["Cricket"], -102.0f, 0.01f);
	EXPECT_NEAR(heard["Loon"], -99.0f, 0.01f);
	EXPECT_NEAR(heard["Owl"], -101.0f, 0.01f);
	for (AudioStreamPlayer *loop : { ambience->wind_player, ambience->windsnow_player, ambience->rain_player, ambience->birds_player, ambience->lap_player, ambience->fire_player }) {
		EXPECT_FLOAT_EQ(loop->get_volume_db(), -60.0f);
		EXPECT_TRUE(loop->get_stream_paused());
	}
	EXPECT_EQ(ambience->birds_level, 0.0f) << "no birds at night";
}

TEST_F(AmbienceTest, ALayerBetweenTheThresholdsKeepsItsPausedState) {
	// At the fire (closer than 6.5 m) its target is 2.11348891·master.
	player->set_position(Vector3(9.16f, 0.0f, 12.0f));
	add_ambience();
	// Picks the master that brings the fire to p_db: for −45 dB the level is 0.005623, so master
	// is about 0.00266.
	auto settle_at = [&](float p_db) {
		ambience->set_master(std::pow(10.0f, p_db / 20.0f) / 2.11348891f);
		tree_->step(400);
		EXPECT_NEAR(ambience->fire_player->get_volume_db(), p_db, 0.05f);
	};
	// The order matters: −52.5 dB is reached once from a paused layer and once from a playing one,
	// and only that history decides the result. The pause threshold thus lies between −58 and
	// −52.5 dB, the resume threshold between −52.5 and −45 dB.
	settle_at(-52.5f);
	EXPECT_TRUE(ambience->fire_player->get_stream_paused()) << "rising into the gap does not resume";
	settle_at(-45.0f);
	EXPECT_FALSE(ambience->fire_player->get_stream_paused());
	settle_at(-52.5f);
	EXPECT_FALSE(ambience->fire_player->get_stream_paused()) << "falling into the gap does not pause";
	settle_at(-58.0f);
	EXPECT_TRUE(ambience->fire_player->get_stream_paused());
}

TEST_F(AmbienceTest, FireAndLakeFollowThePlayerAndSnow) {
	add_ambience();
	struct Case {
		Vector3 at;
		float snow;
		float fire;
		float lap;
	};
	// The cases run in order on one node, each starting from the levels the last one left. In the
	// first, 3.5 is the 10 m distance less the 6.5 m full-volume radius, and the fade spans 13.5
	// m, so the fire is silent from 20 m; the lake cases are about 25 m away.
	const std::vector<Case> cases = {
		// 10 m from the hearth: 2.11348891·(1 − 3.5/13.5).
		{ Vector3(9.16f + 10.0f, 0.0f, 9.99f), 0.0f, 1.56554f, 0.0f },
		// On the lake without a terrain: within 8 m of (−6, 26) the lapping is full (−16 dB).
		{ Vector3(-6.0f, 0.0f, 30.0f), 0.0f, 0.0f, 0.158489317f },
		// Heavy snow silences the lapping.
		{ Vector3(-6.0f, 0.0f, 30.0f), 1.0f, 0.0f, 0.0f },
	};
	for (const Case &c : cases) {
		player->set_position(c.at);
		sky->set_snow(c.snow);
		tree_->step(900);
		EXPECT_NEAR(ambience->fire_level, c.fire, 0.001f) << c.at.x << "," << c.at.z;
		EXPECT_NEAR(ambience->lap_level, c.lap, 0.001f) << c.at.x << "," << c.at.z;
	}
	// In the snow the wind has moved into the snowy layer and the rain layer is silent.
	EXPECT_LT(ambience->wind_level, 0.0005f);
	EXPECT_GT(ambience->windsnow_level, 0.1f);
	EXPECT_EQ(ambience->rain_level, 0.0f);
}

TEST_F(AmbienceTest, ANewSkyPathTakesEffectOnTheNextFrame) {
	add_ambience();
	SkyCycle *storm = add_idle<SkyCycle>("StormSky");
	storm->set_rain(1.0f);
	// Baseline: the storm is already raining, but the node still follows the first sky.
	tree_->step(3);
	EXPECT_EQ(ambience->rain_smooth, 0.0f);
	ambience->set_sky_cycle_path(NodePath("../StormSky"));
	tree_->step(1);
	// One frame's smoothing from 0 towards 1; a path picked up a frame late would still read 0.
	EXPECT_NEAR(ambience->rain_smooth, 0.04f, 1e-6f);
	EXPECT_EQ(ambience->sky.get(), storm);
}

} // namespace
