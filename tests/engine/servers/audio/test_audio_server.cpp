/*
 * Exercises the AudioServer singleton's bus list: order, names, volume, mute and effect chains, by
 * typed calls and by name. The server is shared by the whole process, and the tests count on
 * starting from Master alone at index 0. Calls with bad arguments run inside capture, which
 * collects their error output, and the bus list or effect chain is then checked to be unchanged.
 */
#include <godot_cpp/classes/audio_effect_low_pass_filter.hpp>
#include <godot_cpp/classes/audio_server.hpp>
#include <godot_cpp/classes/engine.hpp>
#include <standin/harness.hpp>

#include "test_util.h"
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace godot;
using namespace test_util;

namespace {

using AudioServerTest = EngineTest;

// Lists the names in index order, so one comparison checks the count, the order and the naming
// together.
std::vector<std::string> bus_names() {
	std::vector<std::string> out;
	AudioServer *audio = AudioServer::get_singleton();
	for (int32_t i = 0; i < audio->get_bus_count(); i++) {
		out.push_back(u8(audio->get_bus_name(i)));
	}
	return out;
}

// Makes a new effect on each call; the tests use the cutoff as a label to tell effects apart.
Ref<AudioEffectLowPassFilter> low_pass(float p_cutoff) {
	Ref<AudioEffectLowPassFilter> fx;
	fx.instantiate();
	fx->set_cutoff(p_cutoff);
	return fx;
}

} // namespace

TEST_F(AudioServerTest, StartsWithTheMasterBusAlone) {
	AudioServer *audio = AudioServer::get_singleton();
	ASSERT_NE(audio, nullptr);
	EXPECT_EQ(Engine::get_singleton()->get_singleton("AudioServer"), audio);
	EXPECT_EQ(bus_names(), (std::vector<std::string>{ "Master" }));
	EXPECT_EQ(audio->get_bus_index("Master"), 0);
	EXPECT_EQ(audio->get_bus_index("SFX"), -1);
	EXPECT_EQ(audio->get_bus_volume_db(0), 0.0f);
	EXPECT_FALSE(audio->is_bus_mute(0));
	EXPECT_EQ(audio->get_bus_effect_count(0), 0);
	EXPECT_EQ(audio->get_bus_channels(0), 1);
}

TEST_F(AudioServerTest, VolumeAndMuteReadBackExactly) {
	AudioServer *audio = AudioServer::get_singleton();
	// The player's master volume rule at its floor: ln(0.001) · 8.685889 dB.
	const float floor_db = float(std::log(0.001) * 8.685889);
	audio->set_bus_volume_db(0, floor_db);
	audio->set_bus_mute(0, true);
	// Compared without tolerance, since the server must return the very float it was given; the
	// next line allows for rounding in the formula, which gives about -60 dB.
	EXPECT_EQ(audio->get_bus_volume_db(0), floor_db);
	EXPECT_NEAR(audio->get_bus_volume_db(0), -60.0f, 1e-4f);
	EXPECT_TRUE(audio->is_bus_mute(0));
	// By name, as a game would reach it too.
	audio->call("set_bus_volume_db", 0, -80.0);
	EXPECT_EQ(float(audio->call("get_bus_volume_db", 0)), -80.0f);
	audio->set_bus_mute(0, false);
	EXPECT_FALSE(bool(audio->call("is_bus_mute", 0)));

	// The pointer fetched before the reset is used after it, so the singleton must survive and
	// only its state go back.
	standin::reset_process_state();
	EXPECT_EQ(audio->get_bus_volume_db(0), 0.0f);
}

TEST_F(AudioServerTest, BusesAreAddedNamedMovedAndRemovedAsTheEngineDoes) {
	AudioServer *audio = AudioServer::get_singleton();
	audio->add_bus();
	audio->add_bus();
	EXPECT_EQ(bus_names(), (std::vector<std::string>{ "Master", "New Bus", "New Bus 2" }));
	audio->set_bus_name(1, "SFX");
	// A taken name gets a number; the master bus keeps its name.
	audio->set_bus_name(2, "SFX");
	audio->set_bus_name(0, "Music");
	EXPECT_EQ(bus_names(), (std::vector<std::string>{ "Master", "SFX", "SFX 2" }));
	EXPECT_EQ(audio->get_bus_index("SFX 2"), 2);
	EXPECT_EQ(u8(String(audio->get_bus_send(1))), "Master");

	// Nothing goes before the master bus.
	audio->add_bus(0);
	// The bus asked for at 0 lands at 1. It takes the plain name because both earlier buses were
	// renamed, leaving "New Bus" free.
	EXPECT_EQ(bus_names(), (std::vector<std::string>{ "Master", "New Bus", "SFX", "SFX 2" }));
	// A target of -1 means the end of the list.
	audio->move_bus(1, -1);
	EXPECT_EQ(bus_names(), (std::vector<std::string>{ "Master", "SFX", "SFX 2", "New Bus" }));
	audio->move_bus(3, 1);
	EXPECT_EQ(bus_names(), (std::vector<std::string>{ "Master", "New Bus", "SFX", "SFX 2" }));
	audio->remove_bus(1);
	EXPECT_EQ(bus_names(), (std::vector<std::string>{ "Master", "SFX", "SFX 2" }));
	// Shrinking drops buses from the end, here "SFX 2".
	audio->set_bus_count(2);
	EXPECT_EQ(bus_names(), (std::vector<std::string>{ "Master", "SFX" }));

	// Two buses remain, so index 2 is just past the end. Refused reads give neutral values: 0 dB,
	// not muted, an empty name.
	standin::Captured out = capture([&] {
		audio->remove_bus(0);
		audio->remove_bus(7);
		audio->set_bus_count(0);
		audio->set_bus_volume_db(5, -3.0f);
		EXPECT_EQ(audio->get_bus_volume_db(-1), 0.0f);
		EXPECT_FALSE(audio->is_bus_mute(9));
		EXPECT_EQ(audio->get_bus_name(2), String());
	});
	EXPECT_TRUE(contains(out.err, "ERROR:"));
	EXPECT_EQ(bus_names(), (std::vector<std::string>{ "Master", "SFX" }));
}

TEST_F(AudioServerTest, EffectsAreHeldByReference) {
	AudioServer *audio = AudioServer::get_singleton();
	Ref<AudioEffectLowPassFilter> muffle = low_pass(900.0f);
	audio->add_bus_effect(0, muffle);
	audio->add_bus_effect(0, low_pass(5000.0f));
	// Position 0 inserts at the front, so the cutoffs now run 100, 900, 5000 and muffle sits at 1.
	audio->add_bus_effect(0, low_pass(100.0f), 0);
	ASSERT_EQ(audio->get_bus_effect_count(0), 3);
	EXPECT_EQ(Ref<AudioEffectLowPassFilter>(audio->get_bus_effect(0, 0))->get_cutoff(), 100.0f);
	EXPECT_EQ(audio->get_bus_effect(0, 1), muffle);
	// Changing the held effect changes the bus's effect.
	muffle->set_cutoff(450.0f);
	EXPECT_EQ(Ref<AudioEffectLowPassFilter>(audio->get_bus_effect(0, 1))->get_cutoff(), 450.0f);

	EXPECT_TRUE(audio->is_bus_effect_enabled(0, 1));
	audio->set_bus_effect_enabled(0, 1, false);
	EXPECT_FALSE(audio->is_bus_effect_enabled(0, 1));
	// The enabled flag must travel with its effect: muffle was disabled at 1 and is still disabled
	// at 0.
	audio->swap_bus_effects(0, 0, 1);
	EXPECT_EQ(audio->get_bus_effect(0, 0), muffle);
	EXPECT_FALSE(audio->is_bus_effect_enabled(0, 0));
	audio->remove_bus_effect(0, 0);
	EXPECT_EQ(audio->get_bus_effect_count(0), 2);
	EXPECT_EQ(Ref<AudioEffectLowPassFilter>(audio->get_bus_effect(0, 0))->get_cutoff(), 100.0f);

	// Two effects are left, so slots 5 and 2 do not exist, nor does bus 3; a null effect must not
	// be added either.
	standin::Captured out = capture([&] {
		audio->remove_bus_effect(0, 5);
		audio->add_bus_effect(0, Ref<AudioEffect>());
		audio->add_bus_effect(3, low_pass(1.0f));
		EXPECT_TRUE(audio->get_bus_effect(0, -1).is_null());
		audio->set_bus_effect_enabled(0, 2, true);
	});
	EXPECT_TRUE(contains(out.err, "ERROR:"));
	EXPECT_EQ(audio->get_bus_effect_count(0), 2);

	// The last reference to a removed effect is the caller's.
	standin::reset_process_state();
	EXPECT_EQ(audio->get_bus_effect_count(0), 0);
	// A count above 1 would mean something still held the effect after its removal and the reset.
	EXPECT_EQ(muffle->get_reference_count(), 1);
}
