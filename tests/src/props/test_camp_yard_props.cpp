// What the camp yard's props share: the prompt and hint of every press, and where the main scene sets them.

#include "props/bookshelf.h"
#include "props/bread_oven.h"
#include "props/camp_guitar.h"
#include "props/camp_yard_fixture.h"
#include "props/chicken_coop.h"
#include "props/clothesline.h"
#include "props/dog_fetch.h"
#include "props/fairy_ring.h"
#include "props/scene_reach.h"

#include <godot_cpp/variant/utility_functions.hpp>

#include <functional>
#include <string>
#include <vector>

using namespace godot;

// ---- Prompts and hints of the seven ------------------------------------------------------------------

// One press after another on a fresh prop: the prompt before the press, then the hint it shows (null: no
// hint) and for how long.
struct PressStep {
	const char *prompt;
	const char *hint;
	float seconds;
};

struct PromptRow {
	const char *name;
	std::function<Interactable *(Node *)> make;
	std::vector<PressStep> presses;
};

TEST_F(CampYardPropTest, EveryPressShowsItsPromptAndHint) {
	add_director();
	const std::vector<PromptRow> rows = {
		{ "Bookshelf", [](Node *p) { return spawn_prop<Bookshelf>(p, "Bookshelf", Vector3()); },
				{ { "按 E 抽一本书读读", "「雨落在屋檐上，像有人在很远的地方翻书。」", 4.2f },
						{ "按 E 抽一本书读读", "「湖面结冰的那几天，连时间也走得慢一些。」", 4.2f } } },
		{ "CampGuitar", [](Node *p) { return spawn_prop<CampGuitar>(p, "CampGuitar", Vector3()); },
				{ { "按 E 弹一段吉他", "木吉他 · 四个和弦慢慢转", 2.6f },
						{ "按 E 停下吉他", "吉他声停了 · 火堆还在响", 2.6f },
						{ "按 E 弹一段吉他", "木吉他 · 四个和弦慢慢转", 2.6f } } },
		{ "DogFetch", [](Node *p) { return spawn_prop<DogFetch>(p, "DogFetch", Vector3()); },
				{ { "按 E 把球扔出去", nullptr, 0.0f },
						{ "小狗正追着球跑…", nullptr, 0.0f } } },
		{ "BreadOven", [](Node *p) { return spawn_prop<BreadOven>(p, "BreadOven", Vector3()); },
				{ { "按 E 生火烤面包", "添了把柴 · 炉膛慢慢亮起来", 2.6f },
						{ "炉火正旺 · 再等等", "炉膛里的柴噼啪响 · 面包还在里头", 2.4f } } },
		{ "Clothesline", [](Node *p) { return spawn_prop<Clothesline>(p, "Clothesline", Vector3()); },
				{ { "按 E 把衣服收进木盆", "把衣服收进木盆 · 等天晴再晾", 3.0f },
						{ "按 E 把衣服晾回绳上", "衣服晾回绳上 · 风一吹轻轻晃", 3.0f },
						{ "按 E 把衣服收进木盆", "把衣服收进木盆 · 等天晴再晾", 3.0f } } },
		{ "FairyRing", [](Node *p) { return spawn_prop<FairyRing>(p, "FairyRing", Vector3()); },
				{ { "按 E 采一朵蘑菇", "采了一朵小蘑菇 · 过一会儿还会冒出来", 2.8f },
						{ "按 E 采一朵蘑菇", "采了一朵小蘑菇 · 过一会儿还会冒出来", 2.8f } } },
		{ "ChickenCoop", [](Node *p) { return spawn_prop<ChickenCoop>(p, "ChickenCoop", Vector3()); },
				{ { "按 E 收走草窝里的鸡蛋", "收了一枚温热的鸡蛋 · 母鸡咕咕地应了一声", 3.0f },
						{ "按 E 看看鸡窝", "草窝空着 · 母鸡还在一旁刨食", 2.6f } } },
	};
	for (const PromptRow &row : rows) {
		Interactable *prop = row.make(scene_root());
		frames(1);
		for (size_t k = 0; k < row.presses.size(); k++) {
			const PressStep &step = row.presses[k];
			EXPECT_EQ(String(prop->call("get_prompt")), String::utf8(step.prompt)) << row.name << " press " << k;
			const size_t before = hint_count();
			prop->call("interact", Vector3());
			if (step.hint) {
				ASSERT_EQ(hint_count(), before + 1) << row.name << " press " << k;
				EXPECT_EQ(last_hint(), String::utf8(step.hint)) << row.name << " press " << k;
				EXPECT_FLOAT_EQ(last_seconds(), step.seconds) << row.name << " press " << k;
			} else {
				EXPECT_EQ(hint_count(), before) << row.name << " press " << k;
			}
			frames(1);
		}
		prop->queue_free();
		frames(1);
	}
}

// ---- The main scene ----------------------------------------------------------------------------------

TEST_F(CampYardPropTest, TheMainSceneSetsTheCampPropsOnTheGroundAndTheShelfOnTheCabinFloor) {
	add_terrain();
	for (const char *name : { "CampGuitar", "DogFetch", "BreadOven", "Clothesline", "ChickenCoop", "FairyRing" }) {
		const ScenePlacement placed = main_scene_placement<Interactable>(name);
		ASSERT_TRUE(placed.found) << name;
		EXPECT_NEAR(placed.position.y, terrain->height_at(placed.position.x, placed.position.z), 0.005f) << name;
		EXPECT_GT(placed.position.y, terrain->water_level + 0.25f) << name;
		EXPECT_GT(Vector2(placed.position.x, placed.position.z).distance_to(Vector2(0, -28)), 5.0f) << name;
		EXPECT_EQ(usables_too_close(name), std::vector<std::string>()) << name;
	}
	// The cabin floor lies 0.02 m above the homestead's origin at (12, 0.35, 8). The shelf's back is to the
	// left wall (inner face at x 7.85), its open front toward the room, its 1.66 m between the window
	// (z up to 8.9) and the front wall (inner face at z 11.575).
	const ScenePlacement shelf = main_scene_placement<Bookshelf>("Bookshelf");
	ASSERT_TRUE(shelf.found);
	EXPECT_NEAR(shelf.position.y, 0.37f, 1e-4f);
	EXPECT_NEAR(shelf.rotation.y, 1.5708f, 1e-3f);
	EXPECT_GE(shelf.position.x - 0.17f, 7.845f);
	EXPECT_LT(shelf.position.x - 0.17f, 7.9f);
	EXPECT_GT(shelf.position.z - 0.83f, 8.9f);
	EXPECT_LT(shelf.position.z + 0.83f, 11.575f);
}
