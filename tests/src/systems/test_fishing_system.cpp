#include "systems/fishing_fixture.h"

#include "props/ice_hole.h"

#include <godot_cpp/classes/canvas_layer.hpp>
#include <godot_cpp/classes/omni_light3d.hpp>

#include <cmath>
#include <functional>

using namespace godot;

namespace {

// Keeps the marker on the zone the way a player does: pull while it sits below the zone's centre.
bool reel_toward_zone(const FishingSystem *p_fishing) {
	return p_fishing->tension < p_fishing->zone_center;
}

} // namespace

TEST_F(FishingTest, SpeciesRollsRepeatFromTheFixedSeed) {
	build();
	const int day[6] = { 1, 0, 4, 1, 0, 0 };
	for (int expected : day) {
		EXPECT_EQ(int(fishing->call("debug_pick_species", false)), expected);
	}
	FishingSystem *night_run = memnew(FishingSystem);
	night_run->set_name("NightRun");
	scene_root()->add_child(night_run);
	const int night[6] = { 3, 2, 4, 3, 2, 2 };
	for (int expected : night) {
		EXPECT_EQ(night_run->debug_pick_species(true), expected);
	}
}

TEST_F(FishingTest, TheFirstDayCastHooksAStrongRedTailThatTheReelLands) {
	build();
	fishing->connect("fish_caught", Callable(director, "on_fish_caught"));
	step();
	key_f(true);
	step(30);
	EXPECT_EQ(prompt(), "蓄力中……松手抛竿");
	EXPECT_TRUE(fishing->is_charging());
	step(36);
	EXPECT_EQ(prompt(), "蓄满力！松手抛竿");
	key_f(false);
	step();

	ASSERT_EQ(fishing->get_state(), FishingSystem::STATE_WAITING);
	EXPECT_EQ(prompt(), "鱼影靠近浮漂中……（再按 F 收竿）");
	EXPECT_EQ(fishing->get_current_species(), 1);
	EXPECT_TRUE(fishing->strong_fish);
	EXPECT_NEAR(fishing->fish_size, 50.56f, 0.005f);
	EXPECT_FLOAT_EQ(fishing->zone_half_width, 0.10f);
	EXPECT_FLOAT_EQ(fishing->hold_required, 5.0f);
	EXPECT_FLOAT_EQ(fishing->escape_limit, 1.6f);
	EXPECT_NEAR(fishing->bite_timer, 2.11f, 0.005f);
	EXPECT_NEAR(cast_reach(), 13.0f, 1e-3f);
	EXPECT_TRUE(child3d("Bobber")->is_visible());

	// The bite comes after about 2.11 s of waiting.
	step(126);
	EXPECT_EQ(fishing->get_state(), FishingSystem::STATE_WAITING);
	step(2);
	ASSERT_EQ(fishing->get_state(), FishingSystem::STATE_REELING);
	EXPECT_EQ(prompt(), "咬钩了！按住 鼠标左键 控力，保持在绿区！");

	int frames = 0;
	while (fishing->get_state() == FishingSystem::STATE_REELING && frames < 1200) {
		mouse(reel_toward_zone(fishing));
		step();
		frames++;
	}
	mouse(false);
	ASSERT_EQ(fishing->get_state(), FishingSystem::STATE_LANDING);
	EXPECT_EQ(director->fish, 1);
	EXPECT_GE(frames, 300);
	EXPECT_EQ(fishing->get_caught_count(), 1);
	EXPECT_EQ(fishing->catch_counts[1], 1);
	EXPECT_FLOAT_EQ(fishing->best_sizes[1], fishing->fish_size);
	EXPECT_EQ(message(), "钓到一条红尾鲤 50.6cm！（累计 1 条） 🏅新纪录！");
	EXPECT_FALSE(prompt_shown());

	// 0.9 s of landing, then the message stays 1.6 s into the idle state.
	step(53);
	EXPECT_EQ(fishing->get_state(), FishingSystem::STATE_LANDING);
	step(2);
	EXPECT_EQ(fishing->get_state(), FishingSystem::STATE_IDLE);
	EXPECT_TRUE(label("Message")->is_visible());
	step(98);
	EXPECT_FALSE(label("Message")->is_visible());
}

TEST_F(FishingTest, TheReelDecidesOnTheButtonAlone) {
	build();
	step();
	cast(1);
	ASSERT_EQ(fishing->get_state(), FishingSystem::STATE_WAITING);
	fishing->bite_timer = 0.0f;
	step();
	ASSERT_EQ(fishing->get_state(), FishingSystem::STATE_REELING);

	// A released button keeps the marker at 0, below every zone: the fish escapes after its limit.
	int frames = 0;
	while (fishing->get_state() == FishingSystem::STATE_REELING && frames < 600) {
		step();
		EXPECT_FLOAT_EQ(fishing->tension, 0.0f);
		frames++;
	}
	EXPECT_NEAR(frames / 60.0f, fishing->escape_limit, 1.5f / 60.0f);
	EXPECT_EQ(fishing->get_state(), FishingSystem::STATE_ESCAPED);
	EXPECT_EQ(message(), "鱼跑了……");
	EXPECT_FALSE(child3d("Bobber")->is_visible());
	step(71);
	EXPECT_EQ(fishing->get_state(), FishingSystem::STATE_ESCAPED);
	step(2);
	EXPECT_EQ(fishing->get_state(), FishingSystem::STATE_IDLE);

	// Held throughout, the marker climbs and stays clamped at 1.
	fishing->state = FishingSystem::STATE_REELING;
	fishing->tension = 0.0f;
	fishing->escape_timer = 0.0f;
	fishing->hold_progress = 0.0f;
	fishing->escape_limit = 100.0f;
	mouse(true);
	step(120);
	EXPECT_FLOAT_EQ(fishing->tension, 1.0f);
	EXPECT_LE(fishing->zone_center, 1.0f - fishing->zone_half_width - 0.02f + 1e-6f);
	EXPECT_GE(fishing->zone_center, fishing->zone_half_width + 0.02f - 1e-6f);
}

TEST_F(FishingTest, EscapeTimeIsWorkedOffAtHalfSpeedAndTheZoneEdgeCountsAsInside) {
	build();
	step();
	fishing->state = FishingSystem::STATE_REELING;
	fishing->zone_half_width = 0.16f;
	fishing->escape_limit = 2.5f;
	fishing->hold_required = 3.0f;
	fishing->escape_timer = 1.0f;
	// With no drift the zone sits at 0.5; a marker held on its lower edge is inside.
	fishing->zone_drift = 0.0f;
	fishing->tension = 0.34f;
	fishing->update_reel(true, 0.0f);
	EXPECT_FLOAT_EQ(fishing->zone_center, 0.5f);
	EXPECT_FLOAT_EQ(fishing->escape_timer, 1.0f);
	fishing->update_reel(false, 0.1f);
	// Sinking 0.07 left the zone: the escape time grows by the whole step.
	EXPECT_NEAR(fishing->escape_timer, 1.1f, 1e-5f);
	fishing->tension = fishing->zone_center;
	fishing->update_reel(false, 0.1f);
	EXPECT_NEAR(fishing->escape_timer, 1.05f, 1e-5f);
	EXPECT_NEAR(fishing->hold_progress, 0.1f, 1e-6f);
}

TEST_F(FishingTest, ACastNeedsFReleasedAndTheCooldownAfterEveryReset) {
	build();
	step();
	cast(1);
	ASSERT_EQ(fishing->get_state(), FishingSystem::STATE_WAITING);
	EXPECT_NEAR(cast_reach(), 3.2f + 9.8f * (1.0f / 60.0f / 1.1f), 1e-3f);

	// F while waiting reels in; F held on does not start a new charge.
	key_f(true);
	step();
	EXPECT_EQ(fishing->get_state(), FishingSystem::STATE_IDLE);
	step(30);
	EXPECT_FALSE(fishing->is_charging());
	EXPECT_EQ(prompt(), "长按 F 蓄力抛钩 (松开抛出)");

	// Released and pressed again within the 0.25 s of the reset: still no charge.
	fishing->reset_line();
	key_f(false);
	step();
	key_f(true);
	step(10);
	EXPECT_FALSE(fishing->is_charging());
	step(6);
	EXPECT_TRUE(fishing->is_charging());
	key_f(false);
	step();
	EXPECT_EQ(fishing->get_state(), FishingSystem::STATE_WAITING);

	// Walking more than 6 m from where the cast was made ends the wait without a word.
	player->set_global_position(fishing->cast_origin + Vector3(-6.1f, 0.0f, 0.0f));
	step();
	EXPECT_EQ(fishing->get_state(), FishingSystem::STATE_IDLE);
	EXPECT_FALSE(label("Message")->is_visible());
}

TEST_F(FishingTest, FromTheDockAFullChargeReachesEightMetresAtMost) {
	build();
	// The dock band counts above the water whatever lies below: the rowboat's dock stands there.
	player->set_global_position(Vector3(-6.0f, 0.4f, 26.0f));
	player->facing = Vector3(0.0f, 0.0f, 1.0f);
	step();
	ASSERT_TRUE(fishing->is_near_shore());
	cast(70);
	ASSERT_EQ(fishing->get_state(), FishingSystem::STATE_WAITING);
	EXPECT_NEAR(cast_reach(), 8.0f, 1e-4f);
	EXPECT_NEAR(fishing->spot.x, -6.0f, 1e-4f);
	EXPECT_FLOAT_EQ(fishing->spot.y, -0.5f);
}

TEST_F(FishingTest, RefusedCastsSayWhyAndBlockChargingLonger) {
	struct Case {
		const char *what;
		bool terrain;
		bool frozen;
		const char *text;
	};
	const Case cases[] = {
		{ "no terrain: no spot can be found", false, false, "⚠️ 此处无法下竿，请面朝水深足够的水面！" },
		{ "on the frozen lake away from the hole", true, true, "冰面封住了 · 去冰洞边下竿吧" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		TearDown();
		SetUp();
		build(c.terrain);
		if (c.frozen) {
			IceHole *hole = memnew(IceHole);
			hole->set_name("IceHole");
			scene_root()->add_child(hole);
			hole->set_global_position(Vector3(-8.0f, -0.55f, 12.0f));
			hole->set_process(false);
			hole->set_visible(true);
			sky->snow_amount = 0.9f;
			player->set_global_position(Vector3(-8.0f, -0.55f, 17.0f));
		} else {
			// Without a terrain the fixed rings around the lake lobes pass the shore test here.
			player->set_global_position(Vector3(-6.0f, 0.3f, 26.0f + 18.0f));
		}
		step();
		ASSERT_TRUE(fishing->is_near_shore());
		cast(20);
		EXPECT_EQ(fishing->get_state(), FishingSystem::STATE_IDLE);
		EXPECT_EQ(prompt(), c.text);
		EXPECT_FLOAT_EQ(fishing->release_cooldown, 0.35f);
		EXPECT_FALSE(child3d("Bobber")->is_visible());
		// The reason stays readable for 2 s unless a new charge replaces it.
		step(60);
		EXPECT_EQ(prompt(), c.text);
		step(62);
		EXPECT_EQ(prompt(), "长按 F 蓄力抛钩 (松开抛出)");
		cast(20);
		EXPECT_EQ(prompt(), c.text);
		// The refusal makes no draw: the next roll is still the seed's first.
		key_f(true);
		step(19);
		EXPECT_FALSE(fishing->is_charging());
		EXPECT_EQ(prompt(), c.text);
		step(3);
		EXPECT_TRUE(fishing->is_charging());
		EXPECT_EQ(prompt(), "蓄力中……松手抛竿");
		key_f(false);
		step();
		EXPECT_EQ(fishing->get_state(), FishingSystem::STATE_IDLE);
		if (sky) {
			sky->snow_amount = 0.0f;
		}
		EXPECT_EQ(fishing->debug_pick_species(false), 1);
	}
}

TEST_F(FishingTest, AtTheIceHoleTheFloatSitsInTheHoleAndTheShadowsGather) {
	build();
	IceHole *hole = memnew(IceHole);
	hole->set_name("IceHole");
	scene_root()->add_child(hole);
	hole->set_global_position(Vector3(-8.0f, -0.55f, 12.0f));
	sky->snow_amount = 0.9f;
	step(60);
	ASSERT_TRUE(hole->get_ice_visible());
	player->set_global_position(Vector3(-8.0f, -0.55f, 14.5f));
	player->facing = Vector3(0.0f, 0.0f, -1.0f);
	step();
	cast(10);
	ASSERT_EQ(fishing->get_state(), FishingSystem::STATE_WAITING);
	EXPECT_TRUE(fishing->at_ice_hole);
	EXPECT_TRUE(fishing->spot.is_equal_approx(Vector3(-8.0f, -0.5f, 12.0f)));
	EXPECT_EQ(prompt(), "冰洞里传来动静……（再按 F 收竿）");
	EXPECT_LE(fishing->bite_timer, 3.3f);
	EXPECT_GE(fishing->bite_timer, 1.1f - 1e-3f);
	EXPECT_TRUE(hole->get_fishing());
	key_f(true);
	step();
	EXPECT_EQ(fishing->get_state(), FishingSystem::STATE_IDLE);
	EXPECT_FALSE(hole->get_fishing());
}

TEST_F(FishingTest, TheLineSagsWithItsLengthUpToAThirdOfAMetre) {
	build();
	step();
	cast(1);
	ASSERT_EQ(fishing->get_state(), FishingSystem::STATE_WAITING);
	fishing->bite_timer = 100.0f;
	// The throw's flick is over: the rod holds still between frames.
	step(30);
	Node3D *bobber = child3d("Bobber");
	MeshInstance3D *line = Object::cast_to<MeshInstance3D>(fishing->get_node_or_null(NodePath("FishingLine")));
	ASSERT_NE(line, nullptr);

	struct Case {
		float length;
		float sag;
	};
	const Case cases[] = { { 4.0f, 0.18f }, { 7.11f, 0.32f }, { 12.0f, 0.32f } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.length);
		// Two frames: the first puts the float out at about the length, the second reads the line.
		const Vector3 tip = fishing->get_node<Node3D>(NodePath("FishingRod"))->get_global_transform().xform(Vector3(0, 0, -2.45f));
		bobber->set_global_position(tip + Vector3(0.0f, -std::sqrt(0.5f), std::sqrt(0.5f)) * c.length);
		step();
		ASSERT_TRUE(line->is_visible());
		const Array arrays = line->get_mesh()->surface_get_arrays(0);
		const PackedVector3Array v = arrays[Mesh::ARRAY_VERTEX];
		ASSERT_EQ(v.size(), 22);
		const Vector3 start = (v[0] + v[1]) * 0.5f;
		const Vector3 end = (v[20] + v[21]) * 0.5f;
		const Vector3 middle = (v[10] + v[11]) * 0.5f;
		EXPECT_NEAR(start.distance_to(end), c.length, 0.02f);
		EXPECT_NEAR(((start + end) * 0.5f).y - middle.y, c.sag, 0.002f);
		EXPECT_NEAR(v[0].distance_to(v[1]), 0.034f, 1e-4f);
	}
}

TEST_F(FishingTest, TheFloatLightBurnsOnlyAtNightWithTheFloatOut) {
	build();
	OmniLight3D *light = Object::cast_to<OmniLight3D>(fishing->get_node_or_null(NodePath("Bobber/BobberLight")));
	ASSERT_NE(light, nullptr);
	Ref<StandardMaterial3D> tip = Object::cast_to<MeshInstance3D>(fishing->get_node_or_null(NodePath("Bobber/BobberTip")))->get_mesh()->surface_get_material(0);
	ASSERT_TRUE(tip.is_valid());

	step();
	cast(1);
	fishing->bite_timer = 100.0f;
	step();
	EXPECT_FALSE(fishing->get_bobber_light_visible());
	EXPECT_FLOAT_EQ(fishing->get_bobber_light_energy(), 0.0f);
	EXPECT_FLOAT_EQ(tip->get_emission_energy_multiplier(), 0.25f);

	sky->time_of_day = 0.0f;
	ASSERT_GT(sky->get_night_factor(), 0.34f);
	step();
	EXPECT_TRUE(fishing->get_bobber_light_visible());
	EXPECT_FLOAT_EQ(fishing->get_bobber_light_energy(), 0.62f);
	EXPECT_FLOAT_EQ(tip->get_emission_energy_multiplier(), 2.4f);
	ASSERT_EQ(director->hints.size(), 1u);
	EXPECT_EQ(u8(director->hints[0].first), "夜里的浮漂亮着一盏小灯 · 盯住那点暖光");
	EXPECT_FLOAT_EQ(director->hints[0].second, 4.0f);

	// Reeled in at night: the float is gone and so is its light; the hint never comes again.
	key_f(true);
	step(2);
	key_f(false);
	EXPECT_FALSE(fishing->get_bobber_light_visible());
	EXPECT_FLOAT_EQ(tip->get_emission_energy_multiplier(), 0.25f);
	step(30);
	cast(1);
	fishing->bite_timer = 100.0f;
	step(3);
	EXPECT_TRUE(fishing->get_bobber_light_visible());
	EXPECT_EQ(director->hints.size(), 1u);
}

TEST_F(FishingTest, FromTheBoatTheHintComesOnceAndOnlyWithADirector) {
	build(true, true, false);
	player->is_boating = true;
	// In the boat over deep water, 0.55 m above the surface: a swimmer there could not charge.
	player->set_global_position(Vector3(0.0f, 0.0f, 4.0f));
	step();
	cast(5);
	EXPECT_EQ(fishing->get_state(), FishingSystem::STATE_WAITING);
	EXPECT_FALSE(fishing->boat_hint_shown);

	director = memnew(FishingProbeDirector);
	director->set_name("GameDirector");
	scene_root()->add_child(director);
	key_f(true);
	step();
	key_f(false);
	step(20);
	cast(5);
	cast(1);
	step(20);
	cast(5);
	ASSERT_EQ(director->hints.size(), 1u);
	EXPECT_EQ(u8(director->hints[0].first), "船上也能抛竿：按住 F 蓄力，松手抛出");
	EXPECT_TRUE(fishing->boat_hint_shown);

	// Out of the boat the same place is water far above the wading height: no charging.
	player->is_boating = false;
	key_f(true);
	step();
	EXPECT_EQ(fishing->get_state(), FishingSystem::STATE_IDLE);
	key_f(false);
	step(30);
	EXPECT_FALSE(fishing->is_near_shore());
	player->set_global_position(Vector3(0.0f, -0.4f, 4.0f));
	step();
	EXPECT_TRUE(fishing->is_near_shore());
}

TEST_F(FishingTest, TheBookListsEverySpeciesAndBIsSwallowedWhileReeling) {
	build();
	step();
	EXPECT_EQ(fishing->get_node_or_null(NodePath("FishBookUI")), nullptr);
	key_b(true);
	step(5);
	key_b(false);
	step();
	CanvasLayer *book = Object::cast_to<CanvasLayer>(fishing->get_node_or_null(NodePath("FishBookUI")));
	ASSERT_NE(book, nullptr);
	EXPECT_EQ(book->get_layer(), 8);
	EXPECT_TRUE(book->is_visible());
	Label *text = Object::cast_to<Label>(fishing->get_node_or_null(NodePath("FishBookUI/FishBookPanel/@VBoxContainer@0/BookText")));
	if (!text) {
		text = Object::cast_to<Label>(book->find_child("BookText", true, false));
	}
	ASSERT_NE(text, nullptr);
	EXPECT_EQ(u8(text->get_text()),
			"🎣 鱼获图鉴 · 已收集 0 / 6 种\n"
			"  ？？（昼行）\n"
			"  ？？（昼行）\n"
			"  ？？（夜行）\n"
			"  ？？（夜行）\n"
			"  ？？（昼行）\n"
			"  ？？（昼行）\n"
			"  合计  0 条\n"
			"  （B 键收起）");

	fishing->catch_counts[1] = 1;
	fishing->best_sizes[1] = 31.5f;
	fishing->catch_counts[4] = 2;
	fishing->best_sizes[4] = 24.0f;
	EXPECT_NE(u8(fishing->book_text()).find("  红尾鲤 ×1（最长 31.5cm）\n"), std::string::npos);
	EXPECT_NE(u8(fishing->book_text()).find("  金鳞鱼 ×2（最长 24cm）\n"), std::string::npos);
	EXPECT_EQ(u8(fishing->book_text()).rfind("🎣 鱼获图鉴 · 已收集 2 / 6 种\n", 0), 0u);

	// During the reel B does nothing, and a B held through the reel does not toggle afterwards.
	fishing->state = FishingSystem::STATE_REELING;
	fishing->escape_limit = 100.0f;
	fishing->hold_required = 100.0f;
	key_b(true);
	step();
	EXPECT_TRUE(book->is_visible());
	fishing->state = FishingSystem::STATE_ESCAPED;
	step(3);
	EXPECT_TRUE(book->is_visible());
	key_b(false);
	step();
	key_b(true);
	step();
	EXPECT_FALSE(book->is_visible());
	// The bound call opens it whatever the state.
	fishing->state = FishingSystem::STATE_REELING;
	fishing->call("open_book");
	EXPECT_TRUE(book->is_visible());
	EXPECT_TRUE(fishing->book_open);
}

TEST_F(FishingTest, WithoutAPlayerOnlyTheBookKeyRuns) {
	build(true, true, true);
	player->set_name("Somebody");
	FishingSystem *lonely = memnew(FishingSystem);
	lonely->set_name("Lonely");
	Node *room = memnew(Node);
	scene_root()->add_child(room);
	room->add_child(lonely);
	key_f(true);
	step(80);
	EXPECT_FALSE(lonely->is_charging());
	EXPECT_EQ(lonely->player, nullptr);
	key_b(true);
	step();
	EXPECT_TRUE(lonely->book_open);
}

TEST_F(FishingTest, HidingThePlayersHudHidesTheFishingScreenAndClosesTheBook) {
	build();
	step();
	CanvasLayer *screen = Object::cast_to<CanvasLayer>(fishing->get_node_or_null(NodePath("FishingUI")));
	ASSERT_NE(screen, nullptr);
	EXPECT_EQ(screen->get_layer(), 7);
	fishing->open_book();
	CanvasLayer *book = Object::cast_to<CanvasLayer>(fishing->get_node_or_null(NodePath("FishBookUI")));
	ASSERT_NE(book, nullptr);
	ASSERT_TRUE(book->is_visible());
	player->set_hud_visible(false);
	EXPECT_FALSE(screen->is_visible());
	EXPECT_FALSE(book->is_visible());
	EXPECT_FALSE(fishing->book_open);
	player->set_hud_visible(true);
	EXPECT_TRUE(screen->is_visible());
	EXPECT_FALSE(book->is_visible());
}

// The shore answer is kept between frames: each row changes one input it was computed from, and the
// answer must follow (every row's answer differs from the row before, so a stale one fails).
TEST_F(FishingTest, TheKeptShoreAnswerFollowsEveryInputItDependsOn) {
	build();
	step();
	ASSERT_EQ(fishing->terrain, terrain);
	// A second ground whose flat rectangle is a pool 4.45 m below the water.
	TerrainBuilder *sunken = memnew(TerrainBuilder);
	sunken->flat_rect_height = -5.0f;
	const Vector3 lake(-6.0f, 1.0f, 35.0f);
	const Vector3 wading(-6.0f, -0.25f, 35.0f);
	const Vector3 rect(60.0f, -0.55f, -40.0f);
	struct Row {
		const char *change;
		std::function<void()> apply;
		Vector3 at;
		bool expected;
	};
	const Row rows[] = {
		{ "on the shore", [] {}, shore(), true },
		{ "the lake drained", [&] { terrain->water_level = -10.0f; }, shore(), false },
		{ "the lake back", [&] { terrain->water_level = -0.55f; }, shore(), true },
		{ "above deep water", [] {}, lake, false },
		{ "without the terrain", [&] { fishing->terrain = nullptr; }, lake, true },
		{ "with the terrain", [&] { fishing->terrain = terrain; }, lake, false },
		{ "in the boat", [&] { player->is_boating = true; }, lake, true },
		{ "wading", [&] { player->is_boating = false; }, wading, true },
		{ "the float's water lower", [&] { fishing->water_level = -1.0f; }, wading, false },
		{ "the float's water back", [&] { fishing->water_level = -0.55f; }, wading, true },
		{ "in the flat rectangle", [] {}, rect, false },
		{ "the same ground's rectangle sunk", [&] { terrain->flat_rect_height = -5.0f; }, rect, true },
		{ "the same ground's rectangle back", [&] { terrain->flat_rect_height = 0.1f; }, rect, false },
		{ "on the sunken ground", [&] { fishing->terrain = sunken; }, rect, true },
	};
	for (const Row &row : rows) {
		row.apply();
		EXPECT_EQ(fishing->check_near_shore(row.at), row.expected) << row.change;
		// Asked twice, the same answer.
		EXPECT_EQ(fishing->check_near_shore(row.at), row.expected) << row.change;
	}
	fishing->terrain = terrain;
	memdelete(sunken);
}
