#include "entities/player_fixture.h"
#include "props/hammock.h"
#include "props/mailbox.h"
#include "props/music_box.h"
#include "systems/game_director.h"
#include "wildlife_test_support.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/global_constants.hpp>

#include <cmath>

using namespace godot;

class TodoPropTest : public PlayerTest {
protected:
	WildlifeDirectorProbe *director = nullptr;
	SkyCycle *sky = nullptr;

	SkyCycle *add_sky(Node *p_parent = nullptr) {
		sky = add_idle<SkyCycle>("SkyCycle", p_parent);
		sky->time_of_day = 0.5f;
		sky->rain_amount = 0.0f;
		sky->snow_amount = 0.0f;
		return sky;
	}
	template <class T>
	T *add_prop(const char *p_name, const Vector3 &p_position, Node *p_parent = nullptr) {
		T *prop = memnew(T);
		prop->set_name(p_name);
		prop->set_position(p_position);
		(p_parent ? p_parent : scene_root())->add_child(prop);
		return prop;
	}
	Node3D *add_homestead() {
		Node3D *homestead = memnew(Node3D);
		homestead->set_name("Homestead");
		scene_root()->add_child(homestead);
		return homestead;
	}
};

TEST_F(TodoPropTest, TheMusicBoxTuneFollowsItsNoteSchedule) {
	const std::vector<MusicBox::Note> notes = MusicBox::compose();
	ASSERT_EQ(notes.size(), 29u);
	// Slot by slot: the scale step, L for a long note, -1 for a rest.
	const int indices[32] = { 9, 7, 9, 7, 6, 5, -1, 5, 8, 8, 9, 9, 9, 7, 5, -1, 3, 3, 2, 2, 4, 2, 2, -1, 0, 0, 0, 1, 2, 0, 0, 0 };
	const char *lengths = "SSSSLL-LSLSSSLL-SLSSLLL-LLLLSSSL";
	size_t n = 0;
	for (int slot = 0; slot < 32; slot++) {
		if (indices[slot] < 0) {
			continue;
		}
		ASSERT_LT(n, notes.size());
		const MusicBox::Note &note = notes[n++];
		EXPECT_EQ(note.slot, slot);
		EXPECT_EQ(note.index, indices[slot]) << slot;
		EXPECT_EQ(note.length, lengths[slot] == 'L' ? MusicBox::LONG_NOTE : MusicBox::SHORT_NOTE) << slot;
		EXPECT_EQ(note.start, static_cast<int64_t>(std::floor(static_cast<float>(slot) * 0.3125f * 22050.0f)));
	}
	EXPECT_NEAR(notes[0].frequency, 880.0f, 0.01f);
	EXPECT_NEAR(notes[1].frequency, 659.26f, 0.01f);
	EXPECT_EQ(notes[1].start, 6890);
	EXPECT_NEAR(notes[4].frequency, 587.33f, 0.01f);
	EXPECT_EQ(notes[4].start, 27562);
	EXPECT_NEAR(notes.back().frequency, 261.63f, 0.01f);
	EXPECT_EQ(notes.back().start, 213609);
	EXPECT_GT(notes.back().start + notes.back().length, MusicBox::TUNE_FRAMES);

	int count = 0;
	const Ref<AudioStreamWAV> tune = MusicBox::make_tune_stream(&count);
	EXPECT_EQ(count, 29);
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
	EXPECT_GT(box->get_crank_angle(), 6.9f);
	box->interact(Vector3());
	EXPECT_FALSE(box->get_playing());
	EXPECT_FALSE(box->voice->is_playing());
	EXPECT_EQ(director->hints.size(), 1u);
	EXPECT_EQ(director->count("on_music_box_played"), 1);
	const float held = box->get_crank_angle();
	step(30);
	EXPECT_EQ(box->get_crank_angle(), held);

	box->interact(Vector3());
	EXPECT_EQ(director->count("on_music_box_played"), 2);
	EXPECT_EQ(director->hints.size(), 2u);
}

TEST_F(TodoPropTest, TheLetterLineComesFromTheDayAndTheWeather) {
	const struct {
		int64_t day, weather;
		int row;
	} cases[] = {
		{ 1, 0, 7 },
		{ 2, 0, 6 },
		{ 3, 4, 1 },
		{ -1, 0, 1 },
		{ -7, 0, 7 },
		{ -2, -1, 7 },
		{ 2147483647, 4, 5 },
		{ -2147483648LL, 4, 4 },
		{ 2147483647, 2147483647, 6 },
	};
	for (const auto &row : cases) {
		EXPECT_EQ(Mailbox::letter_row(row.day, row.weather), row.row) << row.day << " " << row.weather;
	}
	const String first = Mailbox::letter_text(1, 0);
	EXPECT_EQ(first, String::utf8("见字如面。\n\n湖边的风把风筝线吹得嗡嗡响。记得收线，也记得抬头。\n\n今天也慢慢过。"));
	for (int weather = 0; weather <= 4; weather++) {
		EXPECT_EQ(Mailbox::letter_text(100, weather), String::utf8("见字如面。\n\n第一百封信。湖还在，屋子还在，火堆也还亮着。\n\n你从第一颗浆果走到今天，慢一点也没关系。\n\n往后的日子，也请多多关照。\n\n今天也慢慢过。"));
	}
}

TEST_F(TodoPropTest, OneLetterADayReadOnceAndTheFlagTipsDown) {
	add_sky();
	sky->day_count = 5;
	director = add_director_probe(scene_root());
	add_player(Vector3(0, 0, 1), false);
	hold_still(player);
	Mailbox *mailbox = add_prop<Mailbox>("Mailbox", Vector3(), add_homestead());
	step(1);
	EXPECT_EQ(mailbox->get_letter_day(), 5);
	EXPECT_FALSE(mailbox->get_read_today());
	EXPECT_TRUE(mailbox->envelope->is_visible());
	EXPECT_EQ(mailbox->get_prompt(), String::utf8("按 E 读信"));

	mailbox->interact(Vector3());
	EXPECT_TRUE(mailbox->get_ui_open());
	EXPECT_TRUE(mailbox->letter_root->is_visible());
	EXPECT_EQ(mailbox->title_label->get_text(), String::utf8("湖畔来信 · 第 5 天"));
	EXPECT_EQ(mailbox->body_label->get_text(), Mailbox::letter_text(5, 0));
	EXPECT_TRUE(mailbox->paper_voice->is_playing());
	EXPECT_EQ(director->count("on_letter_read"), 1);
	EXPECT_EQ(mailbox->get_prompt(), String::utf8("按 E 收起信"));

	// 3.2 m away keeps the letter open; 3.3 m folds it up.
	player->set_global_position(Vector3(0, 0, 3.2f));
	step(1);
	EXPECT_TRUE(mailbox->get_ui_open());
	player->set_global_position(Vector3(0, 0, 3.3f));
	step(1);
	EXPECT_FALSE(mailbox->get_ui_open());
	EXPECT_FALSE(mailbox->letter_root->is_visible());
	EXPECT_EQ(mailbox->get_prompt(), String::utf8("按 E 看看空信箱"));

	mailbox->interact(Vector3());
	EXPECT_FALSE(mailbox->get_ui_open());
	ASSERT_EQ(director->hints.size(), 1u);
	EXPECT_EQ(director->hints[0].first, String::utf8("信箱空了 · 明天再来吧"));
	EXPECT_FLOAT_EQ(director->hints[0].second, 2.4f);
	EXPECT_EQ(director->count("on_letter_read"), 1);
	step(120);
	EXPECT_NEAR(mailbox->flag->get_rotation().z, -1.15f, 0.01f);

	sky->day_count = 6;
	step(1);
	EXPECT_TRUE(mailbox->envelope->is_visible());
	EXPECT_EQ(mailbox->get_prompt(), String::utf8("按 E 读信"));
	step(120);
	EXPECT_NEAR(mailbox->flag->get_rotation().z, 0.0f, 0.01f);

	// A restored read day of today empties the box again.
	mailbox->set_read_day(6);
	EXPECT_EQ(mailbox->get_prompt(), String::utf8("按 E 看看空信箱"));
}

TEST_F(TodoPropTest, SnowDriftsAndAMailboxWithoutASky) {
	Node3D *homestead = add_homestead();
	Mailbox *lonely = add_prop<Mailbox>("Mailbox", Vector3(), homestead);
	step(1);
	EXPECT_FALSE(lonely->snow_drifts->is_visible());
	lonely->interact(Vector3());
	EXPECT_EQ(lonely->title_label->get_text(), String::utf8("湖畔来信 · 第 1 天"));
	EXPECT_EQ(lonely->body_label->get_text(), Mailbox::letter_text(1, 0));
	lonely->queue_free();
	step(1);

	add_sky();
	Mailbox *mailbox = add_prop<Mailbox>("Mailbox", Vector3(), homestead);
	sky->snow_amount = 0.2f;
	step(1);
	EXPECT_FALSE(mailbox->snow_drifts->is_visible());
	sky->snow_amount = 0.21f;
	step(1);
	EXPECT_TRUE(mailbox->snow_drifts->is_visible());
	EXPECT_NEAR(mailbox->snow_drifts->get_scale().y, 0.4865f, 1e-5f);
}

TEST_F(TodoPropTest, TheHammockTakesThePlayerAndAFreshEPutsThemDown) {
	add_floor(0, 0, 0.0f);
	add_player(Vector3(0, 0, 1.5f));
	director = add_director_probe(scene_root());
	Hammock *hammock = add_prop<Hammock>("Hammock", Vector3(0, 0, 0));
	step(2);
	EXPECT_EQ(hammock->get_prompt(), String::utf8("按 E 躺进吊床"));

	const struct {
		const char *name;
		bool boating, photo, sitting;
	} refusals[] = { { "boating", true, false, false }, { "photo mode", false, true, false }, { "seated", false, false, true } };
	for (const auto &row : refusals) {
		player->is_boating = row.boating;
		player->photo_mode = row.photo;
		player->is_sitting = row.sitting;
		hammock->interact(Vector3());
		EXPECT_FALSE(hammock->is_ridden()) << row.name;
	}
	player->is_boating = player->photo_mode = player->is_sitting = false;
	EXPECT_EQ(director->count("on_hammock_lay"), 0);

	// Lying down by the player's own scan and the E key.
	press(KEY_E);
	step(2);
	ASSERT_TRUE(hammock->is_ridden());
	EXPECT_TRUE(player->is_lying);
	EXPECT_FLOAT_EQ(player->lie_yaw, static_cast<float>(Math_PI) / 2.0f);
	EXPECT_TRUE(player->lie_position.is_equal_approx(hammock->get_fabric_pos() + Vector3(0, 0.1f, 0)));
	EXPECT_EQ(director->count("on_hammock_lay"), 1);
	ASSERT_EQ(director->hints.size(), 1u);
	EXPECT_EQ(director->hints[0].first, String::utf8("吊床轻轻晃 · 再按 E 下来"));
	EXPECT_FLOAT_EQ(director->hints[0].second, 3.0f);
	EXPECT_EQ(hammock->get_prompt(), String());
	hammock->interact(Vector3());
	EXPECT_EQ(director->count("on_hammock_lay"), 1);

	// Holding E keeps the player lying; the "interact" action alone does nothing.
	step(30);
	EXPECT_TRUE(player->is_lying);
	press(KEY_E, false);
	standin::input_action("interact", true);
	step(3);
	standin::input_action("interact", false);
	EXPECT_TRUE(player->is_lying);
	press(KEY_E);
	step(1);
	EXPECT_FALSE(hammock->is_ridden());
	EXPECT_FALSE(player->is_lying);
	EXPECT_TRUE(player->get_global_position().is_equal_approx(hammock->get_global_position() + Vector3(0, 0.02f, 1.4f)));
	EXPECT_FLOAT_EQ(player->interact_cooldown, 0.4f);
	step(20);
	EXPECT_FALSE(hammock->is_ridden());
	EXPECT_EQ(director->count("on_hammock_lay"), 1);
}

TEST_F(TodoPropTest, EachUseCountsItsTaskOnceInTheDailyList) {
	add_floor(0, 0, 0.0f);
	add_player(Vector3(6, 0, 6));
	hold_still(player);
	GameDirector *real = memnew(GameDirector);
	real->set_name("GameDirector");
	scene_root()->add_child(real);
	real->apply_daily_serial("2;15,0,1;19,0,1;22,0,1");
	MusicBox *box = add_prop<MusicBox>("MusicBox", Vector3(2, 0, 0));
	Mailbox *mailbox = add_prop<Mailbox>("Mailbox", Vector3(), add_homestead());
	Hammock *hammock = add_prop<Hammock>("Hammock", Vector3(-3, 0, 0));
	step(1);
	for (int round = 0; round < 2; round++) {
		box->interact(Vector3());
		box->interact(Vector3());
		mailbox->interact(Vector3());
		mailbox->interact(Vector3());
		hammock->interact(Vector3());
		step(1);
		player->is_lying = false;
		step(1);
	}
	EXPECT_EQ(std::string(real->get_daily_serial().utf8().get_data()), "2;15,1,1;19,1,1;22,1,1");
	EXPECT_TRUE(real->is_done());
}
