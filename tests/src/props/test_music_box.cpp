/*
 * Checks the composed tune against a hand-written score, then the rendered clip, then the box that
 * plays it. compose() yields the notes, make_tune_stream() renders them into a looping clip, and
 * interact() switches playback on and off. The director hears about starts but not about stops.
 */
#include "props/music_box.h"
#include "props/todo_prop_fixture.h"
#include "wildlife_test_support.h"

#include <godot_cpp/classes/global_constants.hpp>

#include <cmath>

using namespace godot;

TEST_F(TodoPropTest, TheMusicBoxTuneFollowsItsNoteSchedule) {
	const std::vector<MusicBox::Note> notes = MusicBox::compose();
	ASSERT_EQ(notes.size(), 29u);
	// Slot by slot: the scale step, L for a long note, -1 for a rest.
	const int indices[32] = { 9, 7, 9, 7, 6, 5, -1, 5, 8, 8, 9, 9, 9, 7, 5, -1, 3, 3, 2, 2, 4, 2, 2, -1, 0, 0, 0, 1, 2, 0, 0, 0 };
	const char *lengths = "SSSSLL-LSLSSSLL-SLSSLLL-LLLLSSSL";
	// Rests produce no Note, so the notes have their own index beside the slot number: 32 slots
	// less 3 rests leave 29.
	size_t n = 0;
	for (int slot = 0; slot < 32; slot++) {
		if (indices[slot] < 0) {
			continue;
		}
		// Stops the test before it reads past the end if too few notes were composed.
		ASSERT_LT(n, notes.size());
		const MusicBox::Note &note = notes[n++];
		EXPECT_EQ(note.slot, slot);
		EXPECT_EQ(note.index, indices[slot]) << slot;
		EXPECT_EQ(note.length, lengths[slot] == 'L' ? MusicBox::LONG_NOTE : MusicBox::SHORT_NOTE) << slot;
		// A slot lasts 0.3125 s, or 6890.625 frames at 22050 Hz. Starts are floored from the
		// slot's exact time, so the fractions do not add up: slot 4 begins at 27562, not at 4 *
		// 6890 = 27560.
		EXPECT_EQ(note.start, static_cast<int64_t>(std::floor(static_cast<float>(slot) * 0.3125f * 22050.0f)));
	}
	EXPECT_NEAR(notes[0].frequency, 880.0f, 0.01f);
	EXPECT_NEAR(notes[1].frequency, 659.26f, 0.01f);
	EXPECT_EQ(notes[1].start, 6890);
	EXPECT_NEAR(notes[4].frequency, 587.33f, 0.01f);
	EXPECT_EQ(notes[4].start, 27562);
	EXPECT_NEAR(notes.back().frequency, 261.63f, 0.01f);
	EXPECT_EQ(notes.back().start, 213609);
	// The last note rings on past the end of the tune, so rendering has to cope with a tail beyond
	// the buffer while the clip keeps its length.
	EXPECT_GT(notes.back().start + notes.back().length, MusicBox::TUNE_FRAMES);

	int count = 0;
	const Ref<AudioStreamWAV> tune = MusicBox::make_tune_stream(&count);
	EXPECT_EQ(count, 29);
	// The clip holds 220500 frames of two bytes each, ten seconds in all.
	EXPECT_EQ(tune->get_data().size(), 441000);
	EXPECT_EQ(tune->get_loop_mode(), AudioStreamWAV::LOOP_FORWARD);
	EXPECT_EQ(tune->get_loop_begin(), 0);
	EXPECT_EQ(tune->get_loop_end(), 220500);
	int peak = 0;
	for (int64_t i = 0; i < 220500; i++) {
		peak = std::max(peak, std::abs(static_cast<int>(clip_sample_at(tune, i))));
	}
	EXPECT_LE(peak, 23040);
	EXPECT_GE(peak, 23000);
}

TEST_F(TodoPropTest, TheMusicBoxStartsAndStopsWithE) {
	director = add_director_probe(scene_root());
	MusicBox *box = add_prop<MusicBox>("MusicBox", Vector3(2, 0, 2));
	EXPECT_TRUE(box->get_tune_ready());
	EXPECT_EQ(box->get_note_count(), 29);
	EXPECT_TRUE(box->is_in_group("interactables"));
	EXPECT_EQ(String(box->call("get_prompt")), String::utf8("按 E 给八音盒上弦"));
	EXPECT_EQ(box->get_interact_pos(), Vector3(2, 0.55f, 2));

	box->call("interact", Vector3());
	EXPECT_TRUE(box->get_playing());
	EXPECT_TRUE(box->voice->is_playing());
	EXPECT_TRUE(box->note_motes->is_emitting());
	ASSERT_EQ(director->hints.size(), 1u);
	EXPECT_EQ(director->hints[0].first, String::utf8("上弦 · 八音盒叮叮咚咚地唱起来"));
	EXPECT_FLOAT_EQ(director->hints[0].second, 3.0f);
	EXPECT_EQ(director->count("on_music_box_played"), 1);
	EXPECT_EQ(box->get_prompt(), String::utf8("按 E 停下八音盒"));

	// The crank turns at 7 rad/s for as long as it plays, past a whole turn, and stays put after.
	step(60);
	EXPECT_NEAR(box->get_crank_angle(), 7.0f * box->crank_time, 1e-4f);
	// After one second the angle is about 7 rad, more than the 6.28 of a full turn, so it is not
	// wrapped.
	EXPECT_GT(box->get_crank_angle(), 6.9f);
	box->interact(Vector3());
	EXPECT_FALSE(box->get_playing());
	EXPECT_FALSE(box->voice->is_playing());
	// Stopping the box gives no hint and reports nothing to the director.
	EXPECT_EQ(director->hints.size(), 1u);
	EXPECT_EQ(director->count("on_music_box_played"), 1);
	const float held = box->get_crank_angle();
	step(30);
	EXPECT_EQ(box->get_crank_angle(), held);

	box->interact(Vector3());
	EXPECT_EQ(director->count("on_music_box_played"), 2);
	EXPECT_EQ(director->hints.size(), 2u);
}
