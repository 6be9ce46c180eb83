/*
 * Follows a chest from its first opening, which reveals a blanket and rings a delayed chime,
 * through later openings and restored states. A press sets open_amount at once and frames then
 * move open_progress and the lid toward it, so a test must settle the lid before its next press
 * counts. The looted flag is kept apart from the lid: setting it shows the blanket but leaves the
 * chest shut and sends nothing. The signal log gives both the number and the order of events.
 */
#include "interactables/homestead_fixture.h"

#include "interactables/chest.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/audio_stream_wav.hpp>

using namespace godot;

class ChestTest : public HomesteadTest {
protected:
	Chest *chest = nullptr;

	Chest *add_chest() {
		chest = add<Chest>("Chest", Vector3(2, 0, 3));
		log->listen(chest, "chest_looted");
		log->listen(chest, "chest_opened");
		return chest;
	}
	// Frames of 1/60 s until the lid rests.
	void settle() {
		// The exact comparison can end the loop because the progress lands on its target. A full
		// swing takes 20 frames, so the limit of 40 only stops a lid that never arrives.
		for (int i = 0; i < 40 && chest->open_progress != chest->open_amount; i++) {
			step();
		}
	}
	int blankets() const {
		int n = 0;
		for (int i = 0; i < chest->get_child_count(); i++) {
			n += String(chest->get_child(i)->get_name()) == "PicnicBlanket" ? 1 : 0;
		}
		return n;
	}
};

TEST_F(ChestTest, TheFirstOpeningFindsTheBlanketAndChimesLater) {
	add_chest();
	EXPECT_EQ(chest->get_prompt(), String::utf8("按 E 打开木箱"));
	EXPECT_EQ(chest->get_interact_pos(), Vector3(2, 0.6f, 3));
	EXPECT_FLOAT_EQ(chest->get_interact_distance(), 1.8f);
	EXPECT_TRUE(chest->is_in_group("interactables"));

	chest->interact(Vector3());
	// The whole list is compared, so the order counts too: the loot is announced before the
	// opening.
	EXPECT_EQ(log->events, (std::vector<std::string>{ "chest_looted", "chest_opened" }));
	EXPECT_TRUE(chest->is_looted());
	EXPECT_EQ(chest->get_prompt(), String::utf8("按 E 关闭木箱"));
	ASSERT_NE(chest->loot_node, nullptr);
	EXPECT_EQ(chest->loot_node->get_parent(), chest);
	EXPECT_EQ(chest->loot_node->get_position(), Vector3(-0.95f, 0.0175f, 0.3f));
	EXPECT_FLOAT_EQ(chest->loot_node->get_rotation().y, -0.4f);
	EXPECT_EQ(chest->loot_node->get_child_count(), 6);

	ASSERT_NE(chest->chime_player, nullptr);
	ASSERT_TRUE(chest->chime_stream.is_valid());
	EXPECT_EQ(chest->chime_stream->get_data().size(), 2 * Chest::CHIME_FRAMES);
	// 0.55 s of 1/60 s frames: silent through the 32nd frame, the chime on the 33rd.
	step(32);
	EXPECT_FALSE(chest->chime_player->is_playing());
	step(1);
	EXPECT_TRUE(chest->chime_player->is_playing());
	EXPECT_EQ(chest->chime_player->get_stream(), Ref<AudioStream>(chest->chime_stream));
	EXPECT_FLOAT_EQ(chest->chime_player->get_volume_db(), -4.0f);
	EXPECT_EQ(chest->chime_player->get_bus(), StringName("SFX"));

	// Later openings are only openings, and chime no more.
	chest->chime_player->stop();
	// This press closes the lid, which logs nothing. It counts because 33 frames have passed and
	// the swing took 20.
	chest->interact(Vector3());
	settle();
	chest->interact(Vector3());
	// 40 frames outlast the 33 that a chime would wait.
	step(40);
	EXPECT_EQ(log->events, (std::vector<std::string>{ "chest_looted", "chest_opened", "chest_opened" }));
	EXPECT_FALSE(chest->chime_player->is_playing());
	EXPECT_EQ(blankets(), 1);
}

TEST_F(ChestTest, TheLidSwingsAThirdOfASecondAndIgnoresPressesMeanwhile) {
	add_chest();
	chest->interact(Vector3());
	step(10);
	// Ten frames at 3 per second make 10 * 3 / 60 = 0.5; half of the full -1.45 is the -0.725
	// checked next.
	EXPECT_NEAR(chest->open_progress, 0.5f, 1e-5f);
	// Half way the smoothstep is one half.
	EXPECT_NEAR(chest->lid_pivot->get_rotation().x, -0.725f, 1e-5f);
	chest->interact(Vector3());
	EXPECT_FLOAT_EQ(chest->open_amount, 1.0f);
	settle();
	EXPECT_FLOAT_EQ(chest->open_progress, 1.0f);
	EXPECT_NEAR(chest->lid_pivot->get_rotation().x, -1.45f, 1e-5f);
	chest->interact(Vector3());
	// The prompt goes by the target and not by the lid, so it changes before a frame has passed.
	EXPECT_EQ(chest->get_prompt(), String::utf8("按 E 打开木箱"));
	settle();
	EXPECT_FLOAT_EQ(chest->open_progress, 0.0f);
	EXPECT_NEAR(chest->lid_pivot->get_rotation().x, 0.0f, 1e-6f);
}

TEST_F(ChestTest, RestoresShowTheBlanketWithoutSignalOrChime) {
	struct Case {
		const char *name;
		bool before_ready;
	};
	// Both orders must end alike: a flag set before the chest is built has to be made good in
	// READY, without a second blanket from the calls that follow.
	for (const Case c : { Case{ "restored before its READY", true }, Case{ "restored after its READY", false } }) {
		log->events.clear();
		chest = memnew(Chest);
		chest->set_name("Chest");
		if (c.before_ready) {
			chest->set_looted(true);
		}
		scene_root()->add_child(chest);
		// Connected before the repeated set_looted calls, so a signal sent by a restore would
		// appear in the log.
		log->listen(chest, "chest_looted");
		log->listen(chest, "chest_opened");
		chest->set_looted(true);
		chest->set_looted(true);
		EXPECT_EQ(blankets(), 1) << c.name;
		EXPECT_FALSE(chest->is_open()) << c.name;
		chest->interact(Vector3());
		EXPECT_EQ(log->events, std::vector<std::string>{ "chest_opened" }) << c.name;
		EXPECT_LE(chest->chime_delay, 0.0f) << c.name;
		step(40);
		EXPECT_FALSE(chest->chime_player->is_playing()) << c.name;
		// queue_free waits for the frame, so the step is needed to clear this chest away before
		// the next case adds one of the same name.
		chest->queue_free();
		step();
	}
}

TEST_F(ChestTest, ClearingTheFlagKeepsTheBlanketAndLootsAgain) {
	add_chest();
	// By name, as the save system restores it.
	ASSERT_TRUE(chest->has_method("set_looted"));
	chest->call("set_looted", true);
	EXPECT_TRUE(chest->is_looted());
	chest->set_looted(false);
	EXPECT_EQ(blankets(), 1);
	chest->interact(Vector3());
	EXPECT_EQ(log->events, (std::vector<std::string>{ "chest_looted", "chest_opened" }));
	// No frame has passed since the press, so the whole delay is still left.
	EXPECT_FLOAT_EQ(chest->chime_delay, Chest::CHIME_DELAY);
	EXPECT_EQ(blankets(), 1);
}

TEST_F(ChestTest, ChimeClipIsTwoDecayingNotes) {
	const Ref<AudioStreamWAV> clip = Chest::make_chime_stream();
	ASSERT_TRUE(clip.is_valid());
	EXPECT_EQ(clip->get_mix_rate(), 22050);
	EXPECT_FALSE(clip->is_stereo());
	EXPECT_EQ(clip->get_loop_mode(), AudioStreamWAV::LOOP_DISABLED);
	const PackedByteArray data = clip->get_data();
	ASSERT_EQ(data.size(), 2 * Chest::CHIME_FRAMES);
	const auto sample = [&](int p_i) { return int16_t(uint16_t(data[2 * p_i]) | uint16_t(data[2 * p_i + 1]) << 8); };
	// Silent until the first note starts at 0.02 s (frame 441), then never louder than the clamp.
	for (int i = 0; i <= 441; i++) {
		// Frame 441 is included because the note's sine starts from zero there.
		ASSERT_EQ(sample(i), 0) << i;
	}
	int peak = 0;
	for (int i = 0; i < Chest::CHIME_FRAMES; i++) {
		peak = std::max(peak, std::abs(int(sample(i))));
	}
	EXPECT_LE(peak, int(std::lround(0.8 * 32767)));
	// Frame 445: u = 4 / 22050 s into the 660 Hz note.
	const float u = 445.0f / 22050.0f - 0.02f;
	const float tau = float(Math_TAU);
	const float v = (std::sin(tau * 660.0f * u) + 0.3f * std::sin(2.0f * tau * 660.0f * u)) * std::exp(-15.0f * u) * 0.36f;
	// The sum comes to about 11560. One unit of tolerance allows for the conversion to a whole
	// sample; the second note has no part in it yet.
	EXPECT_NEAR(sample(445), v * 32767.0f, 1.0f);
}
