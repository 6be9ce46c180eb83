#include "test_support.h"

#include "systems/game_director.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/label3d.hpp>
#include <godot_cpp/classes/panel_container.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace godot;

namespace {

Ref<AudioStreamWAV> one_second_clip() {
	Ref<AudioStreamWAV> clip;
	clip.instantiate();
	PackedByteArray silence;
	silence.resize(88200);
	clip->set_data(silence);
	return clip;
}

// Stands in for a source of activity signals (a bush, the fishing system) that the director wires itself to.
class ActivitySource : public Node3D {
	GDCLASS(ActivitySource, Node3D)

protected:
	static void _bind_methods() {
		ADD_SIGNAL(MethodInfo("berry_picked"));
		ADD_SIGNAL(MethodInfo("fish_caught"));
	}
};

} // namespace

class GameDirectorTest : public GameTest {
protected:
	GameDirector *director = nullptr;

	void SetUp() override {
		GameTest::SetUp();
		static bool registered = false;
		if (!registered) {
			registered = true;
			ClassDB::register_class<ActivitySource>();
		}
	}

	// A director under the scene root; its READY issues day 1 unless a list is already there.
	GameDirector *add_director() {
		director = memnew(GameDirector);
		director->set_name("GameDirector");
		scene_root()->add_child(director);
		return director;
	}
};

TEST_F(GameDirectorTest, EachDayIssuesItsOwnList) {
	struct Case {
		int day;
		const char *serial;
	};
	const Case cases[] = {
		{ 1, "1;0,0,6" },
		{ 0, "1;0,0,6" },
		{ -5, "1;0,0,6" },
		{ 2, "2;0,0,3;19,0,1;10,0,1;11,0,1" },
		{ 7, "7;0,0,2;15,0,1;21,0,1;1,0,1" },
		{ 16, "16;0,0,3;21,0,1;17,0,1;1,0,2" },
	};
	GameDirector *d = add_director();
	for (const Case &c : cases) {
		d->new_day(c.day);
		EXPECT_EQ(u8(d->get_daily_serial()), c.serial) << c.day;
		EXPECT_FALSE(d->is_done());
	}
	// The same day asks the same things every time, whatever came before it.
	d->new_day(16);
	const String first = d->get_daily_serial();
	d->new_day(3);
	d->new_day(16);
	EXPECT_EQ(d->get_daily_serial(), first);
	EXPECT_EQ(d->get_target(), 3);
}

TEST_F(GameDirectorTest, ReadyIssuesDayOneAndPinsTheControlsHint) {
	GameDirector *d = add_director();
	EXPECT_EQ(u8(String(d->call("get_daily_serial"))), "1;0,0,6");
	EXPECT_EQ(int(d->call("get_target")), 6);
	EXPECT_EQ(int(d->call("get_current_day")), 1);
	EXPECT_TRUE(d->intro_pinned);
	EXPECT_EQ(u8(d->task_panel_text()), "今日待办 · 第 1 天\n  · 采浆果 0/6");
}

TEST_F(GameDirectorTest, SerialsRestoreOnlyValidTasks) {
	struct Case {
		const char *serial;
		const char *after;
		bool done;
		bool installs;
	};
	const Case cases[] = {
		// The count is clamped to the target; a complete restored list stays complete.
		{ "3;0,5,4", "3;0,4,4", true, true },
		// Unknown type, negative type, zero target, a piece of two parts: nothing installs, the day stays.
		{ "7;23,0,1;-1,0,1;5,0,0;5,x", "2;0,0,3;19,0,1;10,0,1;11,0,1", false, false },
		// Empty pieces are dropped before counting.
		{ ";;4;;2,0,1", "4;2,0,1", false, true },
		{ "6;4,-3,2;4,1,2", "6;4,0,2;4,1,2", false, true },
		// Numbers that do not fit a task never wrap into one: a huge target is refused, a huge count clamped.
		{ "5;0,0,99999999999;3,99999999999,2", "5;3,2,2", true, true },
		{ "99999999999;2,0,1", "1;2,0,1", false, true },
		{ "-4;2,0,1", "1;2,0,1", false, true },
		{ "", "2;0,0,3;19,0,1;10,0,1;11,0,1", false, false },
		{ ";;;", "2;0,0,3;19,0,1;10,0,1;11,0,1", false, false },
	};
	GameDirector *d = add_director();
	for (const Case &c : cases) {
		d->new_day(2);
		d->list_restored = false;
		d->call("apply_daily_serial", String(c.serial));
		EXPECT_EQ(u8(d->get_daily_serial()), c.after) << c.serial;
		EXPECT_EQ(d->is_done(), c.done) << c.serial;
		EXPECT_EQ(d->list_restored, c.installs) << c.serial;
	}
}

TEST_F(GameDirectorTest, RestoredBerriesUnpinTheHintAndFeedTheSummary) {
	GameDirector *d = add_director();
	d->apply_daily_serial("1;0,4,6");
	EXPECT_EQ(d->get_count(), 4);
	EXPECT_EQ(d->get_target(), 6);
	EXPECT_FALSE(d->intro_pinned);
	EXPECT_FLOAT_EQ(d->hint_timer, 10.0f);
	// A list without berries keeps the last berry figures.
	d->apply_daily_serial("2;3,0,1");
	EXPECT_EQ(d->get_count(), 4);
	EXPECT_EQ(d->get_target(), 6);
}

TEST_F(GameDirectorTest, ReportsAdvanceTheFirstOpenTaskOnce) {
	GameDirector *d = add_director();
	d->apply_daily_serial("4;3,0,2;3,0,1;2,0,1");
	d->chime_stream = one_second_clip();
	d->shimmer_stream = one_second_clip();
	d->chime_player->set_stream(d->chime_stream);
	d->shimmer_player->set_stream(d->shimmer_stream);
	d->call("on_water_drawn");
	EXPECT_EQ(u8(d->get_daily_serial()), "4;3,1,2;3,0,1;2,0,1");
	EXPECT_TRUE(d->chime_player->is_playing());
	EXPECT_FALSE(d->shimmer_player->is_playing());
	d->chime_player->stop();
	d->call("on_water_drawn");
	d->call("on_water_drawn");
	EXPECT_EQ(u8(d->get_daily_serial()), "4;3,2,2;3,1,1;2,0,1");
	d->chime_player->stop();
	// Nothing left of that type: the report is lost, not carried over.
	d->call("on_water_drawn");
	d->call("on_fish_caught");
	EXPECT_EQ(u8(d->get_daily_serial()), "4;3,2,2;3,1,1;2,0,1");
	EXPECT_FALSE(d->is_done());
	EXPECT_FALSE(d->chime_player->is_playing());
	d->chime_player->stop();
	d->call("on_goal_scored");
	EXPECT_TRUE(d->is_done());
	EXPECT_FALSE(d->chime_player->is_playing());
	EXPECT_TRUE(d->shimmer_player->is_playing());
	EXPECT_EQ(u8(d->task_panel_text()), "今日待办 · 第 4 天\n  ✓ 打井水 2/2\n  ✓ 打井水 1/1\n  ✓ 足球进球 1/1\n✨ 全部完成 · 睡一觉迎接明天");
	// A finished day ignores everything until the next list.
	d->report_task(2);
	EXPECT_EQ(u8(d->get_daily_serial()), "4;3,2,2;3,1,1;2,1,1");
}

TEST_F(GameDirectorTest, EveryEventCountsItsOwnType) {
	const char *events[GameDirector::TASK_TYPE_COUNT] = {
		"on_berry_picked", "on_fish_caught", "on_goal_scored", "on_water_drawn", "on_chest_opened", "on_plot_harvested",
		"on_animal_fed", "on_shell_collected", "on_swing_ridden", "on_photo_taken", "on_stew_stirred", "on_cat_petted",
		"on_deer_seen", "on_woodpecker_heard", "on_aurora_seen", "on_hammock_lay", "on_wish_lantern", "on_kite_launched",
		"on_marshmallow_roasted", "on_letter_read", "on_star_wish", "on_soup_drunk", "on_music_box_played"
	};
	GameDirector *d = add_director();
	for (int type = 0; type < GameDirector::TASK_TYPE_COUNT; type++) {
		d->apply_daily_serial("2;" + String::num_int64(type) + ",0,1;" + String::num_int64((type + 1) % GameDirector::TASK_TYPE_COUNT) + ",0,1");
		d->call(events[type]);
		EXPECT_EQ(d->tasks[0].count, 1) << events[type];
		EXPECT_EQ(d->tasks[1].count, 0) << events[type];
		EXPECT_NE(GameDirector::task_name(type), String("?"));
	}
	EXPECT_EQ(GameDirector::task_name(23), String("?"));
	EXPECT_EQ(GameDirector::task_name(-1), String("?"));
	// The first activity lets the pinned start-up hint fade.
	GameDirector *fresh = d;
	fresh->intro_pinned = true;
	fresh->call("on_chest_looted");
	EXPECT_FALSE(fresh->intro_pinned);
	EXPECT_FLOAT_EQ(fresh->hint_timer, 3.0f);
}

TEST_F(GameDirectorTest, FollowsTheSkyDayAndIssuesARestoredListSilently) {
	SkyCycle *sky = add_idle<SkyCycle>("SkyCycle");
	GameDirector *d = add_director();
	tree_->step(1);
	EXPECT_EQ(d->get_current_day(), 1);
	sky->day_count = 2;
	tree_->step(1);
	EXPECT_EQ(u8(d->get_daily_serial()), "2;0,0,3;19,0,1;10,0,1;11,0,1");
	// Back to an earlier day counts as a change too.
	sky->day_count = 1;
	tree_->step(1);
	EXPECT_EQ(u8(d->get_daily_serial()), "1;0,0,6");

	d->apply_daily_serial("1;0,2,6");
	EXPECT_TRUE(d->list_restored);
	tree_->step(1);
	EXPECT_EQ(u8(d->get_daily_serial()), "1;0,2,6");
	sky->day_count = 2;
	tree_->step(1);
	EXPECT_FALSE(d->list_restored);
	EXPECT_EQ(d->get_current_day(), 2);
}

TEST_F(GameDirectorTest, FarmSerialWaitsForThePlots) {
	GameDirector *d = add_director();
	EXPECT_EQ(d->get_farm_serial(), String());
	d->call("apply_farm_serial", String("2,100,1,0;1,40,0,1;0,0,0,0;0,0,0,0"));
	EXPECT_FALSE(d->farm_built);
	EXPECT_EQ(u8(d->pending_farm_serial), "2,100,1,0;1,40,0,1;0,0,0,0;0,0,0,0");
	// A save taken before the plots exist keeps the restored farm.
	EXPECT_EQ(u8(String(d->call("get_farm_serial"))), "2,100,1,0;1,40,0,1;0,0,0,0;0,0,0,0");
	d->apply_farm_serial("");
	EXPECT_EQ(u8(d->get_farm_serial()), "2,100,1,0;1,40,0,1;0,0,0,0;0,0,0,0");
}

TEST_F(GameDirectorTest, WiresEachSignalSourceOnce) {
	GameDirector *d = add_director();
	d->apply_daily_serial("3;0,0,4;1,0,2");
	tree_->step(2);
	EXPECT_FALSE(d->berries_wired);

	ActivitySource *bush = memnew(ActivitySource);
	bush->add_to_group("berry_bushes");
	scene_root()->add_child(bush);
	ActivitySource *fishing = memnew(ActivitySource);
	fishing->set_name("FishingSystem");
	scene_root()->add_child(fishing);
	tree_->step(3);
	EXPECT_TRUE(d->berries_wired);
	// Without the well, chest, ball, animals and farm the wiring keeps trying, yet connects each source once.
	EXPECT_FALSE(d->signals_wired);
	EXPECT_FALSE(d->farm_built);
	bush->emit_signal("berry_picked");
	fishing->emit_signal("fish_caught");
	EXPECT_EQ(u8(d->get_daily_serial()), "3;0,1,4;1,1,2");
}

namespace {

// A node named "Player" that counts the fireworks the director launches by name.
class FireworkProbe : public Node3D {
	GDCLASS(FireworkProbe, Node3D)

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("launch_firework"), &FireworkProbe::launch_firework);
	}

public:
	int launched = 0;
	void launch_firework() { launched++; }
};

} // namespace

class DirectorScreenTest : public GameDirectorTest {
protected:
	void SetUp() override {
		GameDirectorTest::SetUp();
		static bool registered = false;
		if (!registered) {
			registered = true;
			ClassDB::register_class<FireworkProbe>();
		}
	}

	// A project folder whose font is any file: the stand-in's font loader takes it.
	void use_project_with_font() {
		const std::string dir = temp_dir() + "/res";
		std::filesystem::create_directories(dir + "/assets/fonts");
		std::ofstream(dir + "/assets/fonts/NotoSansSC-Regular.ttf") << "font";
		use_res_dir(dir);
	}

	float alpha(CanvasItem *p_item) const { return p_item->get_modulate().a; }
};

TEST_F(DirectorScreenTest, MessagesForTheDayMilestones) {
	SkyCycle *sky = add_idle<SkyCycle>("SkyCycle");
	GameDirector *d = add_director();
	ASSERT_NE(d->done_label, nullptr);
	EXPECT_FALSE(d->done_label->is_visible());
	EXPECT_EQ(u8(d->goal_label->get_text()), "今日待办 · 第 1 天\n  · 采浆果 0/6");

	// A complete list restored from the save shows nothing.
	d->apply_daily_serial("3;0,5,4");
	EXPECT_TRUE(d->is_done());
	EXPECT_FALSE(d->done_label->is_visible());
	EXPECT_EQ(u8(d->goal_label->get_text()), "今日待办 · 第 3 天\n  ✓ 采浆果 4/4\n✨ 全部完成 · 睡一觉迎接明天");

	d->apply_daily_serial("4;0,0,1;3,0,1");
	sky->day_count = 4;
	d->on_berry_picked();
	EXPECT_FALSE(d->done_label->is_visible());
	EXPECT_EQ(u8(d->goal_label->get_text()), "今日待办 · 第 4 天\n  ✓ 采浆果 1/1\n  · 打井水 0/1");
	d->on_water_drawn();
	EXPECT_TRUE(d->done_label->is_visible());
	EXPECT_EQ(u8(d->done_label->get_text()), "第 4 天 · 今日待办全部完成！\n\n回床上睡一觉，迎接新的一天");
	EXPECT_FLOAT_EQ(d->message_timer, 8.0f);
	// Opaque until its last two seconds, then fading out.
	tree_->step(6, 1.0);
	EXPECT_FLOAT_EQ(alpha(d->done_label), 1.0f);
	tree_->step(1, 1.0);
	EXPECT_FLOAT_EQ(alpha(d->done_label), 0.5f);
	tree_->step(1, 1.0);
	EXPECT_FALSE(d->done_label->is_visible());

	// The first day change after the restore above is silent; the next one announces itself.
	sky->day_count = 5;
	tree_->step(1);
	EXPECT_FALSE(d->done_label->is_visible());
	EXPECT_EQ(d->get_current_day(), 5);
	sky->day_count = 6;
	tree_->step(1);
	EXPECT_TRUE(d->done_label->is_visible());
	EXPECT_EQ(u8(d->done_label->get_text()), "第 6 天 · 新的待办已发布");
	EXPECT_NEAR(d->message_timer, 4.0f, 0.02f);

	d->call("on_chest_looted");
	EXPECT_EQ(u8(d->done_label->get_text()), "从木箱里翻出一条野餐毯！\n\n· 已摆在木箱旁 ·");
	EXPECT_FLOAT_EQ(d->message_timer, 4.5f);
}

TEST_F(DirectorScreenTest, HintsFadeUnlessPinned) {
	GameDirector *d = add_director();
	// A fresh game keeps the controls hint until the first activity or hint.
	tree_->step(30, 1.0);
	EXPECT_TRUE(d->hint_panel->is_visible());
	EXPECT_FLOAT_EQ(alpha(d->hint_panel), 1.0f);
	d->call("flash_hint", String::utf8("按 E 采浆果"), 3.0);
	EXPECT_FALSE(d->intro_pinned);
	EXPECT_EQ(u8(d->hint_label->get_text()), "按 E 采浆果");
	tree_->step(2, 0.75);
	EXPECT_FLOAT_EQ(alpha(d->hint_panel), 0.75f);
	tree_->step(2, 0.75);
	EXPECT_FALSE(d->hint_panel->is_visible());

	// No duration: shown until the next hint.
	d->flash_hint("still", 0.0f);
	tree_->step(20, 1.0);
	EXPECT_TRUE(d->hint_panel->is_visible());
	EXPECT_FLOAT_EQ(alpha(d->hint_panel), 1.0f);
}

TEST_F(DirectorScreenTest, ContinuedGameLetsTheControlsHintFade) {
	director = memnew(GameDirector);
	director->set_name("GameDirector");
	director->apply_daily_serial("5;0,1,3");
	scene_root()->add_child(director);
	EXPECT_EQ(u8(director->get_daily_serial()), "5;0,1,3");
	EXPECT_FALSE(director->intro_pinned);
	tree_->step(11, 1.0);
	EXPECT_FALSE(director->hint_panel->is_visible());
}

TEST_F(DirectorScreenTest, DayOneHundredCelebratesOnceWithFireworksAtNight) {
	struct Case {
		float time;
		int fireworks;
	};
	const Case cases[] = { { 0.5f, 0 }, { 0.0f, 3 } };
	for (const Case &c : cases) {
		Node3D *world = memnew(Node3D);
		scene_root()->add_child(world);
		SkyCycle *sky = add_idle<SkyCycle>("SkyCycle", world);
		sky->day_count = 100;
		sky->time_of_day = c.time;
		FireworkProbe *probe = memnew(FireworkProbe);
		probe->set_name("Player");
		world->add_child(probe);
		GameDirector *d = memnew(GameDirector);
		d->set_name("GameDirector");
		world->add_child(d);
		tree_->step(1, 0.5);
		EXPECT_EQ(int(d->call("get_day100_celebrated")), 100);
		EXPECT_EQ(u8(d->done_label->get_text()), "第一百天\n\n湖还在，屋子还在。\n谢谢你陪湖畔慢慢走到这里。");
		tree_->step(30, 0.5);
		EXPECT_EQ(probe->launched, c.fireworks) << c.time;
		EXPECT_FLOAT_EQ(d->firework_timer, -1.0f);
		world->queue_free();
		tree_->step(1);
	}
}

// The sky beside the director is the one of this frame for both the day's list and the screen: a sky
// taken away, brought in or swapped for another between frames is what both follow next.
TEST_F(DirectorScreenTest, DayAndScreenFollowTheSkyOfEachFrame) {
	enum Change { NONE,
		REMOVE,
		ADD_DAY_100,
		SWAP_FOR_DAY_100 };
	struct Case {
		const char *name;
		Change change;
		int day;
		int celebrated;
	};
	const Case cases[] = {
		{ "unchanged", NONE, 3, 0 },
		{ "taken away", REMOVE, 1, 0 },
		{ "brought in at day 100", ADD_DAY_100, 100, 100 },
		{ "swapped for one at day 100", SWAP_FOR_DAY_100, 100, 100 },
	};
	for (const Case &c : cases) {
		Node3D *world = memnew(Node3D);
		scene_root()->add_child(world);
		SkyCycle *sky = nullptr;
		if (c.change != ADD_DAY_100) {
			sky = add_idle<SkyCycle>("SkyCycle", world);
			sky->day_count = 1;
		}
		GameDirector *d = memnew(GameDirector);
		d->set_name("GameDirector");
		world->add_child(d);
		tree_->step(1, 0.1);
		ASSERT_EQ(d->get_current_day(), 1) << c.name;
		if (sky && (c.change == REMOVE || c.change == SWAP_FOR_DAY_100)) {
			world->remove_child(sky);
			memdelete(sky);
			sky = nullptr;
		}
		if (c.change == ADD_DAY_100 || c.change == SWAP_FOR_DAY_100) {
			sky = add_idle<SkyCycle>("SkyCycle", world);
			sky->day_count = 100;
		} else if (sky) {
			sky->day_count = 3;
		}
		tree_->step(1, 0.1);
		EXPECT_EQ(d->get_current_day(), c.day) << c.name;
		EXPECT_EQ(int(d->call("get_day100_celebrated")), c.celebrated) << c.name;
		world->queue_free();
		tree_->step(1);
	}
}

TEST_F(DirectorScreenTest, GoalMarkerFloatsOverTheNextTask) {
	use_project_with_font();
	Node3D *player = memnew(Node3D);
	player->set_name("Player");
	player->set_position(Vector3(0.0f, 0.0f, 60.0f));
	scene_root()->add_child(player);
	GameDirector *d = add_director();
	d->apply_daily_serial("2;0,2,2;1,0,1");
	tree_->step(1);
	Label3D *marker = d->goal_marker.get();
	ASSERT_NE(marker, nullptr);
	EXPECT_EQ(marker->get_name(), StringName("GoalMarker"));
	EXPECT_EQ(marker->get_parent(), scene_root());
	EXPECT_EQ(u8(marker->get_text()), "▼ 钓鱼");
	EXPECT_TRUE(marker->is_visible());
	const Vector3 at = marker->get_global_position();
	EXPECT_FLOAT_EQ(at.x, -6.0f);
	EXPECT_FLOAT_EQ(at.z, 26.0f);
	EXPECT_NEAR(at.y, -0.55f + 1.6f, 0.15f + 1e-5f);
	// The fishing spot hides the marker within 12 m.
	player->set_position(Vector3(-6.0f, 0.0f, 37.0f));
	tree_->step(1);
	EXPECT_FALSE(marker->is_visible());

	// The photo and the star wish point at the player, so they never show a marker.
	for (const char *serial : { "3;9,0,1", "3;20,0,1" }) {
		d->apply_daily_serial(serial);
		tree_->step(1);
		EXPECT_FALSE(marker->is_visible()) << serial;
	}
	// A task whose place is not in the scene hides the marker and is looked for again.
	d->apply_daily_serial("3;22,0,1");
	tree_->step(1);
	EXPECT_FALSE(marker->is_visible());
	Node3D *music_box = memnew(Node3D);
	music_box->set_name("MusicBox");
	music_box->set_position(Vector3(10.0f, 0.5f, 0.0f));
	scene_root()->add_child(music_box);
	tree_->step(1);
	EXPECT_TRUE(marker->is_visible());
	EXPECT_EQ(u8(marker->get_text()), "▼ 听一首八音盒");
	EXPECT_NEAR(marker->get_global_position().y, 1.5f, 0.15f + 1e-5f);
	// A marker freed with the scene around it is made again, with the font asked for the first time.
	const uint64_t freed_id = marker->get_instance_id();
	marker->queue_free();
	tree_->step(2);
	marker = d->goal_marker.get();
	ASSERT_NE(marker, nullptr);
	EXPECT_NE(marker->get_instance_id(), freed_id);
	EXPECT_TRUE(marker->get_font().is_valid());
	EXPECT_EQ(marker->get_parent(), scene_root());
	// Everything done: no marker.
	d->on_music_box_played();
	tree_->step(1);
	EXPECT_FALSE(marker->is_visible());
	EXPECT_EQ(d->marker_type, -1);
}

TEST_F(DirectorScreenTest, NoFontNoMarker) {
	GameDirector *d = add_director();
	tree_->step(3);
	EXPECT_EQ(d->goal_marker.get(), nullptr);
}
