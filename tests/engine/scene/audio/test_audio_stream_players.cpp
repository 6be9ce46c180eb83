/*
 * Runs one set of playback checks against both AudioStreamPlayer and AudioStreamPlayer3D, moving
 * time in fixed frames and reading back the position, the playing state and the number of
 * "finished" emissions. The test parameter names the node class, make_player creates that node and
 * connects it to the counter, and access_to wraps it in callables so the test bodies need no
 * knowledge of the concrete type. The fixture rebuilds the tree and the counter for each test.
 * Most cases follow the same order: set the stream, add the node to the tree, play, step, then
 * compare.
 */
#include <godot_cpp/classes/audio_stream_player.hpp>
#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <standin/harness.hpp>

#include "test_util.h"
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace godot;
using namespace test_util;

namespace {

// Counts "finished" emissions of the player it listens to.
class AudioFinishCounter : public Object {
	GDCLASS(AudioFinishCounter, Object)

protected:
	static void _bind_methods() {
		// Bound by name because make_player connects through Callable(counter, "on_finished"),
		// which finds the method in ClassDB rather than through a C++ pointer.
		ClassDB::bind_method(D_METHOD("on_finished"), &AudioFinishCounter::on_finished);
	}

public:
	int finished = 0;
	void on_finished() { finished++; }
};

// One second of 16-bit mono silence at 8 kHz; looping over the whole clip when asked.
Ref<AudioStreamWAV> one_second_clip(bool p_loop) {
	Ref<AudioStreamWAV> wav;
	wav.instantiate();
	wav->set_format(AudioStreamWAV::FORMAT_16_BITS);
	wav->set_mix_rate(8000);
	PackedByteArray data;
	// 8000 samples a second at two bytes each make 16000 bytes for one second.
	data.resize(16000);
	wav->set_data(data);
	if (p_loop) {
		wav->set_loop_mode(AudioStreamWAV::LOOP_FORWARD);
		wav->set_loop_begin(0);
		// Loop points count sample frames, not bytes, so 8000 is the end of the 16000-byte clip.
		wav->set_loop_end(8000);
	}
	return wav;
}

// Both players share their playback rules; each test runs against both.
struct PlayerAccess {
	// A raw pointer, and the callables below capture the same one, so none of them may be used
	// after the node is freed.
	Node *node;
	std::function<void(const Ref<AudioStream> &)> set_stream;
	std::function<void(float)> play;
	std::function<void()> stop;
	std::function<bool()> is_playing;
	std::function<float()> position;
	std::function<void(float)> set_pitch;
	std::function<void(bool)> set_autoplay;
	std::function<void(bool)> set_stream_paused;
};

// Each lambda captures the concrete pointer, since the two classes have no common base that
// declares the playback methods. The initialisers fill PlayerAccess by position, so their order
// must match the fields; swapping set_autoplay and set_stream_paused would still compile, because
// both take a bool.
template <class T>
PlayerAccess access_to(T *p_player) {
	return PlayerAccess{
		p_player,
		[p_player](const Ref<AudioStream> &p_stream) { p_player->set_stream(p_stream); },
		[p_player](float p_from) { p_player->play(p_from); },
		[p_player]() { p_player->stop(); },
		[p_player]() { return p_player->is_playing(); },
		[p_player]() { return p_player->get_playback_position(); },
		[p_player](float p_pitch) { p_player->set_pitch_scale(p_pitch); },
		[p_player](bool p_on) { p_player->set_autoplay(p_on); },
		[p_player](bool p_on) { p_player->set_stream_paused(p_on); },
	};
}

class AudioPlayerTest : public testing::TestWithParam<const char *> {
protected:
	std::unique_ptr<standin::TestTree> tree;
	AudioFinishCounter *counter = nullptr;

	void SetUp() override {
		// The fixture is constructed anew for each test, but the engine and ClassDB live as long
		// as the process, so setup and registration are done once.
		static bool registered = false;
		if (!registered) {
			registered = true;
			standin::initialize_engine();
			ClassDB::register_class<AudioFinishCounter>();
		}
		standin::reset_process_state();
		tree = std::make_unique<standin::TestTree>();
		counter = memnew(AudioFinishCounter);
	}
	void TearDown() override {
		// The tree goes before the counter, so players in it are not left connected to a deleted
		// object while they are torn down.
		tree.reset();
		// The counter derives from Object and has no reference count or parent, so it is freed by
		// hand.
		memdelete(counter);
		// The hint is process-wide and the autoplay test turns it on; clearing it here keeps it
		// from leaking into the next test, even when an expectation failed.
		standin::set_editor_hint(false);
	}

	PlayerAccess make_player() {
		PlayerAccess player;
		// Converted to std::string so that the text is compared and not the pointers. Any other
		// parameter value falls through to AudioStreamPlayer.
		if (std::string(GetParam()) == "AudioStreamPlayer3D") {
			player = access_to(memnew(AudioStreamPlayer3D));
		} else {
			player = access_to(memnew(AudioStreamPlayer));
		}
		// Every player made in a test reports to the same counter, so with two players the count
		// is their sum.
		player.node->connect("finished", Callable(counter, "on_finished"));
		return player;
	}
};

// Frame lengths here are binary fractions, so the clock adds them up exactly.
constexpr double AUDIO_STREAM_PLAYERS_FRAME = 0.125;

TEST_P(AudioPlayerTest, PlayOutsideTheTreeIsAnErrorAndPlaysNothing) {
	PlayerAccess player = make_player();
	player.set_stream(one_second_clip(false));
	standin::Captured out = capture([&] { player.play(0.0f); });
	EXPECT_TRUE(contains(out.err, "ERROR: ")) << out.err;
	EXPECT_FALSE(player.is_playing());
	// Entering the tree later must not revive the refused play() call, hence the frames and the
	// second check.
	tree->add(player.node);
	tree->step(2, AUDIO_STREAM_PLAYERS_FRAME);
	EXPECT_FALSE(player.is_playing());
	EXPECT_EQ(player.position(), 0.0f);
}

TEST_P(AudioPlayerTest, PlayWithoutAStreamDoesNothing) {
	PlayerAccess player = make_player();
	tree->add(player.node);
	standin::Captured out = capture([&] { player.play(0.0f); });
	// Unlike playing outside the tree, playing without a stream is silent: no error text, and no
	// "finished" later.
	EXPECT_EQ(out.err, "");
	EXPECT_FALSE(player.is_playing());
	tree->step(2, AUDIO_STREAM_PLAYERS_FRAME);
	EXPECT_FALSE(player.is_playing());
	EXPECT_EQ(counter->finished, 0);
}

TEST_P(AudioPlayerTest, TheClockAdvancesByDeltaTimesPitch) {
	PlayerAccess player = make_player();
	player.set_stream(one_second_clip(false));
	tree->add(player.node);
	player.play(0.0f);
	EXPECT_TRUE(player.is_playing());
	tree->step(2, AUDIO_STREAM_PLAYERS_FRAME);
	// Two frames of 0.125 s at pitch 1 give 0.25.
	EXPECT_DOUBLE_EQ(player.position(), 0.25);
	player.set_pitch(0.5f);
	tree->step(2, AUDIO_STREAM_PLAYERS_FRAME);
	// The new pitch applies from here on and does not rescale the time already played: 0.25 + 2 ×
	// 0.125 × 0.5 = 0.375.
	EXPECT_DOUBLE_EQ(player.position(), 0.375);

	// stream_paused holds the clock.
	player.set_stream_paused(true);
	tree->step(2, AUDIO_STREAM_PLAYERS_FRAME);
	EXPECT_DOUBLE_EQ(player.position(), 0.375);
	player.set_stream_paused(false);
	tree->step(1, AUDIO_STREAM_PLAYERS_FRAME);
	// The pitch is still 0.5, so one frame adds 0.0625 to the held 0.375.
	EXPECT_DOUBLE_EQ(player.position(), 0.4375);

	// play() restarts from the given position.
	player.play(0.5f);
	EXPECT_DOUBLE_EQ(player.position(), 0.5);
	player.stop();
	EXPECT_FALSE(player.is_playing());
	// stop() also rewinds, so the position reads zero rather than the 0.5 it was started from.
	EXPECT_EQ(player.position(), 0.0f);
}

TEST_P(AudioPlayerTest, AOneShotEndsAfterItsLengthOverPitchWithFinished) {
	PlayerAccess player = make_player();
	player.set_stream(one_second_clip(false));
	player.set_pitch(2.0f);
	tree->add(player.node);
	player.play(0.0f);
	// At pitch 2 each frame covers 0.25 s of the clip: three frames reach 0.75, and the fourth
	// reaches the end at 1.0.
	tree->step(3, AUDIO_STREAM_PLAYERS_FRAME);
	EXPECT_TRUE(player.is_playing());
	EXPECT_EQ(counter->finished, 0);
	tree->step(1, AUDIO_STREAM_PLAYERS_FRAME);
	EXPECT_FALSE(player.is_playing());
	EXPECT_EQ(counter->finished, 1);
	// Further frames after the end must not emit the signal again.
	tree->step(4, AUDIO_STREAM_PLAYERS_FRAME);
	EXPECT_EQ(counter->finished, 1);
}

TEST_P(AudioPlayerTest, ALoopingStreamPlaysUntilStopped) {
	PlayerAccess player = make_player();
	player.set_stream(one_second_clip(true));
	tree->add(player.node);
	player.play(0.0f);
	tree->step(20, AUDIO_STREAM_PLAYERS_FRAME);
	EXPECT_TRUE(player.is_playing());
	// Twenty frames are 2.5 s, so the clip has wrapped twice and stands at 0.5; wrapping does not
	// count as finishing.
	EXPECT_DOUBLE_EQ(player.position(), 0.5);
	EXPECT_EQ(counter->finished, 0);
	player.stop();
	EXPECT_FALSE(player.is_playing());
}

TEST_P(AudioPlayerTest, AutoplayStartsOnEnteringTheTreeButNotInTheEditor) {
	PlayerAccess player = make_player();
	player.set_stream(one_second_clip(true));
	player.set_autoplay(true);
	EXPECT_FALSE(player.is_playing());
	tree->add(player.node);
	EXPECT_TRUE(player.is_playing());

	// Set before the second player enters the tree, because entry is the moment at which autoplay
	// is decided.
	standin::set_editor_hint(true);
	PlayerAccess in_editor = make_player();
	in_editor.set_stream(one_second_clip(true));
	in_editor.set_autoplay(true);
	tree->add(in_editor.node);
	EXPECT_FALSE(in_editor.is_playing());
}

TEST_P(AudioPlayerTest, PausingTheTreePausesTheClockUnlessThePlayerAlwaysProcesses) {
	PlayerAccess player = make_player();
	PlayerAccess always = make_player();
	// The other player keeps the default mode, which inherits from its parents and therefore stops
	// with the tree.
	always.node->set_process_mode(Node::PROCESS_MODE_ALWAYS);
	for (PlayerAccess *p : { &player, &always }) {
		p->set_stream(one_second_clip(false));
		tree->add(p->node);
		p->play(0.0f);
	}
	tree->step(1, AUDIO_STREAM_PLAYERS_FRAME);
	tree->tree()->set_pause(true);
	tree->step(4, AUDIO_STREAM_PLAYERS_FRAME);
	EXPECT_DOUBLE_EQ(player.position(), 0.125);
	// One frame before the pause and four during it: 5 × 0.125 = 0.625, while the pausable player
	// stays at its first 0.125.
	EXPECT_DOUBLE_EQ(always.position(), 0.625);
	tree->tree()->set_pause(false);
	tree->step(1, AUDIO_STREAM_PLAYERS_FRAME);
	// The clock resumes from where it was held and does not catch up on the paused frames.
	EXPECT_DOUBLE_EQ(player.position(), 0.25);
}

// The last argument turns the class name into the test name suffix, so values must stay valid in a
// gtest name: letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(BothPlayers, AudioPlayerTest, testing::Values("AudioStreamPlayer", "AudioStreamPlayer3D"),
		[](const testing::TestParamInfo<const char *> &p_info) { return std::string(p_info.param); });

} // namespace
