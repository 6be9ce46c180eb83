#include "props/scarecrow.h"
#include "props/scene_reach.h"
#include "props/signpost.h"
#include "props/snowman.h"
#include "props/sprinkler.h"
#include "props/stone_cairn.h"
#include "props/sundial.h"
#include "props/telescope.h"
#include "props/workbench.h"
#include "props/yarn_basket.h"
#include "wildlife_test_support.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/label3d.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>

#include <climits>
#include <cmath>
#include <functional>
#include <vector>

using namespace godot;

// The garden, path and cabin props that stand about the homestead: built, read, stacked and looked
// through, each following the sky it finds.
class GardenPropTest : public WildlifeTest {
protected:
	TerrainBuilder *terrain = nullptr;

	TerrainBuilder *add_terrain() {
		terrain = add_idle<TerrainBuilder>("Terrain");
		return terrain;
	}
	template <class T>
	T *add_prop(const char *p_name, const Vector3 &p_position, Node *p_parent = nullptr) {
		T *prop = memnew(T);
		prop->set_name(p_name);
		prop->set_position(p_position);
		(p_parent ? p_parent : scene_root())->add_child(prop);
		return prop;
	}
	String last_hint() const { return director && !director->hints.empty() ? director->hints.back().first : String(); }
	float last_seconds() const { return director && !director->hints.empty() ? director->hints.back().second : 0.0f; }
	size_t hint_count() const { return director ? director->hints.size() : 0; }
};

namespace {

// One row per prop: how it is made, where the player's scan measures from, how far it reaches and how
// high above the ground its origin stands (NAN: it keeps the scene's height).
struct GardenRow {
	const char *name;
	std::function<Interactable *(Node *)> make;
	Vector3 interact_offset;
	float reach;
	float lift;
};

template <class T>
Interactable *make_at(Node *p_parent, const char *p_name) {
	T *prop = memnew(T);
	prop->set_name(p_name);
	prop->set_position(Vector3(5, 4, -3));
	p_parent->add_child(prop);
	return prop;
}

std::vector<GardenRow> garden_rows() {
	return {
		{ "Scarecrow", [](Node *p) { return make_at<Scarecrow>(p, "Scarecrow"); }, Vector3(0, 1.4f, 0), 2.6f, NAN },
		{ "Signpost", [](Node *p) { return make_at<Signpost>(p, "Signpost"); }, Vector3(0, 1.2f, 0), 2.2f, 0.0f },
		{ "Snowman", [](Node *p) { return make_at<Snowman>(p, "Snowman"); }, Vector3(0, 0.7f, 0), 2.6f, 0.01f },
		{ "Sprinkler", [](Node *p) { return make_at<Sprinkler>(p, "Sprinkler"); }, Vector3(0, 0.5f, 0), 2.2f, 0.0f },
		{ "StoneCairn", [](Node *p) { return make_at<StoneCairn>(p, "StoneCairn"); }, Vector3(0, 0.5f, 0), 2.0f, 0.0f },
		{ "Sundial", [](Node *p) { return make_at<Sundial>(p, "Sundial"); }, Vector3(0, 0.85f, 0), 2.2f, 0.0f },
		{ "Telescope", [](Node *p) { return make_at<Telescope>(p, "Telescope"); }, Vector3(0, 0.85f, 0), 2.0f, 0.0f },
		{ "Workbench", [](Node *p) { return make_at<Workbench>(p, "Workbench"); }, Vector3(0, 0.95f, 0), 2.1f, 0.0f },
		{ "YarnBasket", [](Node *p) { return make_at<YarnBasket>(p, "YarnBasket"); }, Vector3(0, 0.22f, 0), 1.8f, NAN },
	};
}

} // namespace

TEST_F(GardenPropTest, EachPropStandsWhereItShouldAndIsUsedFromItsOwnPoint) {
	add_terrain();
	for (const GardenRow &row : garden_rows()) {
		SCOPED_TRACE(row.name);
		Interactable *prop = row.make(scene_root());
		const Vector3 at = prop->get_global_position();
		EXPECT_FLOAT_EQ(at.x, 5.0f);
		EXPECT_FLOAT_EQ(at.z, -3.0f);
		EXPECT_FLOAT_EQ(at.y, std::isnan(row.lift) ? 4.0f : terrain->height_at(5, -3) + row.lift);
		EXPECT_TRUE(prop->get_interact_pos().is_equal_approx(at + row.interact_offset));
		EXPECT_EQ(Vector3(prop->call("get_interact_pos")), prop->get_interact_pos());
		EXPECT_FLOAT_EQ(float(prop->call("get_interact_distance")), row.reach);
		EXPECT_FALSE(bool(prop->call("requires_line_of_sight")));
		EXPECT_TRUE(prop->is_in_group("interactables"));
		prop->queue_free();
		step();
	}
}

TEST_F(GardenPropTest, TheScarecrowsHatGoesStraightThenCrookedWithEveryPress) {
	Scarecrow *loose = memnew(Scarecrow);
	loose->interact(Vector3());
	EXPECT_EQ(loose->get_adjust_count(), 0);
	EXPECT_EQ(loose->get_hat_tilt(), 0.0f);
	memdelete(loose);

	Scarecrow *scarecrow = add_prop<Scarecrow>("Scarecrow", Vector3());
	const float tilts[] = { 0.22f, 0.0f, 0.24f, 0.0f };
	for (int count = 0; count < 4; count++) {
		SCOPED_TRACE(count);
		EXPECT_FLOAT_EQ(float(scarecrow->call("get_hat_tilt")), tilts[count]);
		EXPECT_EQ(int(scarecrow->call("get_adjust_count")), count);
		EXPECT_EQ(String(scarecrow->call("get_prompt")), String::utf8("按 E 把草帽扶正"));
		scarecrow->call("interact", Vector3());
	}
}

TEST_F(GardenPropTest, TheCrowsCawFasterOrSlowerByTheHatCountAndPitchUp) {
	struct Case {
		int count;
		float interval, pitch;
	};
	// 7919·INT_MAX + 13 ≡ 606 (mod 3000): the rhythm holds for any count.
	const Case cases[] = { { 0, 5.013f, 0.92f }, { 1, 6.932f, 0.95f }, { 2, 5.851f, 0.98f }, { 5, 5.608f, 0.92f }, { INT_MAX, 5.606f, 0.92f + 0.03f * 2.0f } };
	for (const Case &c : cases) {
		EXPECT_FLOAT_EQ(Scarecrow::caw_interval_for(c.count), c.interval) << c.count;
		EXPECT_FLOAT_EQ(Scarecrow::caw_pitch_for(c.count), c.pitch) << c.count;
	}

	Scarecrow *scarecrow = add_prop<Scarecrow>("Scarecrow", Vector3());
	std::vector<float> caws;
	std::vector<float> pitches;
	for (int k = 0; k < 1500; k++) {
		const float before = scarecrow->last_caw_time;
		step();
		if (scarecrow->last_caw_time != before) {
			caws.push_back(scarecrow->last_caw_time);
			pitches.push_back(scarecrow->caw_player->get_pitch_scale());
			EXPECT_TRUE(scarecrow->caw_player->is_playing());
			if (caws.size() == 1) {
				scarecrow->interact(Vector3());
			}
		}
	}
	// The first frame caws at once; the press after it sets the rhythm from the next caw on.
	ASSERT_GE(caws.size(), 4u);
	EXPECT_FLOAT_EQ(caws[0], 1.0f / 60.0f);
	EXPECT_NEAR(caws[1] - caws[0], 5.013f, 1.0f / 60.0f);
	EXPECT_NEAR(caws[2] - caws[1], 6.932f, 1.0f / 60.0f);
	EXPECT_NEAR(caws[3] - caws[2], 6.932f, 1.0f / 60.0f);
	EXPECT_GT(caws[2] - caws[1], 6.932f);
	EXPECT_FLOAT_EQ(pitches[0], 0.92f);
	EXPECT_FLOAT_EQ(pitches[1], 0.95f);

	const Ref<AudioStreamWAV> caw = Scarecrow::make_caw_sound();
	EXPECT_EQ(clip_length(caw), 9261);
	EXPECT_EQ(caw->get_loop_mode(), AudioStreamWAV::LOOP_DISABLED);
	EXPECT_EQ(clip_sample_at(caw, 0), 0);
	EXPECT_EQ(Scarecrow::make_caw_sound()->get_data(), caw->get_data());
}

TEST_F(GardenPropTest, TheCrowsKeepToFairDaylightAndCircleOppositeEachOther) {
	add_sky();
	Scarecrow *scarecrow = add_prop<Scarecrow>("Scarecrow", Vector3());
	struct Case {
		float time, snow, rain;
		int out;
	};
	const Case cases[] = {
		{ 0.26f, 0.0f, 0.0f, 0 },
		{ 0.74f, 0.0f, 0.0f, 0 },
		{ 0.5f, 0.35f, 0.0f, 0 },
		{ 0.5f, 0.0f, 0.75f, 0 },
		{ 0.2601f, 0.0f, 0.0f, 2 },
		{ 0.7399f, 0.0f, 0.0f, 2 },
		{ 0.5f, 0.3499f, 0.7499f, 2 },
		{ 0.1f, 0.0f, 0.0f, 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.time << " " << c.snow << " " << c.rain);
		sky->time_of_day = c.time;
		sky->snow_amount = c.snow;
		sky->rain_amount = c.rain;
		const float angle = scarecrow->get_crow_angle();
		const float last_caw = scarecrow->last_caw_time;
		step(30);
		EXPECT_EQ(int(scarecrow->call("get_crows_visible")), c.out);
		EXPECT_EQ(scarecrow->crows[0]->is_visible(), c.out == 2);
		EXPECT_EQ(scarecrow->crows[1]->is_visible(), c.out == 2);
		if (c.out == 0) {
			EXPECT_EQ(float(scarecrow->call("get_crow_angle")), angle);
			EXPECT_EQ(scarecrow->last_caw_time, last_caw);
		} else {
			EXPECT_NEAR(scarecrow->get_crow_angle(), angle + 30.0f * 0.55f / 60.0f, 1e-4f);
		}
	}
	sky->time_of_day = 0.5f;
	step();
	const Vector3 a = scarecrow->crows[0]->get_position();
	const Vector3 b = scarecrow->crows[1]->get_position();
	EXPECT_LT(Vector2(a.x, a.z).normalized().dot(Vector2(b.x, b.z).normalized()), -0.999f);
	EXPECT_NEAR(scarecrow->crows[0]->get_rotation().y, 1.5708f - scarecrow->crow_angle, 1e-5f);
	EXPECT_NEAR(Vector2(a.x, a.z).length(), 2.15f + 0.2f * std::sin(0.7f * scarecrow->anim_time), 1e-4f);
	EXPECT_EQ(scarecrow->crow_wings[1][0]->get_rotation().z, -scarecrow->crow_wings[1][1]->get_rotation().z);
}

TEST_F(GardenPropTest, ReadingTheSignpostShowsTheWayOnTwoLinesEveryTime) {
	add_director();
	add_terrain();
	Signpost *sign = add_prop<Signpost>("Signpost", Vector3(2, 5, -1));
	const String way = String::utf8("木屋在西北 · 湖边往南 · 树林往东\n旧船坞：沿湖岸一直往西，到河口就是");
	sign->call("interact", Vector3());
	sign->call("interact", Vector3());
	EXPECT_EQ(int(sign->call("get_reads")), 2);
	ASSERT_EQ(hint_count(), 2u);
	for (const auto &hint : director->hints) {
		EXPECT_EQ(hint, std::make_pair(way, 4.0f));
		EXPECT_EQ(hint.first.split("\n").size(), 2);
	}
	EXPECT_EQ(String(sign->call("get_prompt")), String::utf8("按 E 看看路牌"));

	Label3D *label = Object::cast_to<Label3D>(sign->get_node_or_null(NodePath("SignText")));
	ASSERT_NE(label, nullptr);
	EXPECT_EQ(label->get_text(), String::utf8("木屋\n湖边\n树林\n船坞"));
	EXPECT_FLOAT_EQ(label->get_pixel_size(), 0.0035f);
	EXPECT_EQ(label->get_font_size(), 36);
	EXPECT_EQ(label->get_billboard_mode(), BaseMaterial3D::BILLBOARD_DISABLED);
	EXPECT_EQ(label->get_modulate(), Color(0.24f, 0.18f, 0.12f, 1));
	EXPECT_TRUE(label->get_position().is_equal_approx(Vector3(0.18f, 0.98f, 0.05f)));
	// Four boards and their four tips; the post's foot is on the ground.
	ASSERT_NE(sign->arrows, nullptr);
	EXPECT_EQ(sign->arrows->get_child_count(), 8);
	EXPECT_FLOAT_EQ(sign->get_global_position().y, terrain->height_at(2, -1));
	step(5);
	EXPECT_FALSE(sign->is_processing());
	EXPECT_FALSE(sign->is_physics_processing());
}

TEST_F(GardenPropTest, TheSnowmanGrowsBallByBallOnlyInSnow) {
	add_sky()->snow_amount = 0.05f;
	add_director();
	Snowman *snowman = add_prop<Snowman>("Snowman", Vector3());
	step();
	EXPECT_FALSE(snowman->pile->is_visible());
	EXPECT_FALSE(snowman->body->is_visible());
	snowman->call("interact", Vector3());
	EXPECT_FALSE(snowman->get_building());
	EXPECT_EQ(hint_count(), 0u);
	EXPECT_EQ(String(snowman->call("get_prompt")), String::utf8("按 E 堆雪人"));

	sky->snow_amount = 0.1f;
	step();
	EXPECT_TRUE(snowman->pile->is_visible());
	snowman->call("interact", Vector3());
	EXPECT_TRUE(bool(snowman->call("get_building")));
	EXPECT_FALSE(snowman->pile->is_visible());
	EXPECT_TRUE(snowman->crunch_voice->is_playing());
	EXPECT_EQ(last_hint(), String::utf8("开始堆雪人 · 滚啊滚，雪球越滚越大"));
	EXPECT_FLOAT_EQ(last_seconds(), 3.0f);
	snowman->interact(Vector3());
	EXPECT_EQ(hint_count(), 1u);

	step(54);
	EXPECT_TRUE(snowman->body->is_visible());
	EXPECT_NEAR(snowman->balls[0]->get_scale().x, 1.0f, 0.08f);
	EXPECT_NEAR(snowman->balls[1]->get_scale().x, 0.571f * (1.0f + 0.08f * std::sin(12.0f * snowman->clock)), 0.002f);
	EXPECT_FALSE(snowman->balls[2]->is_visible());
	EXPECT_FALSE(snowman->face->is_visible());
	EXPECT_EQ(String(snowman->balls[2]->get_name()), String("Ball2"));
	// The face shows once progress passes 0.9, after 1.62 s: not at 97 frames, at 98.
	step(43);
	EXPECT_FALSE(snowman->face->is_visible());
	step(1);
	EXPECT_TRUE(snowman->face->is_visible());
	EXPECT_FALSE(snowman->get_built());
	// 108 float frame times fall a hair short of 1.8 s; the frame after completes it.
	step(10);
	EXPECT_FALSE(snowman->get_built());
	EXPECT_TRUE(snowman->get_building());
	step(1);
	EXPECT_TRUE(bool(snowman->call("get_built")));
	EXPECT_FALSE(snowman->get_building());
	for (MeshInstance3D *ball : snowman->balls) {
		EXPECT_EQ(ball->get_scale(), Vector3(1, 1, 1));
		EXPECT_TRUE(ball->is_visible());
	}
	EXPECT_EQ(String(snowman->call("get_prompt")), String::utf8("按 E 拍拍雪人"));

	for (int pat = 0; pat < 2; pat++) {
		const uint64_t restarts = snowman->puff->_standin_get_restart_count();
		snowman->crunch_voice->stop();
		snowman->call("interact", Vector3());
		EXPECT_EQ(snowman->puff->_standin_get_restart_count(), restarts + 1);
		EXPECT_TRUE(bool(snowman->call("get_puff_emitting")));
		EXPECT_TRUE(snowman->crunch_voice->is_playing());
		EXPECT_EQ(last_hint(), String::utf8("雪人朝你笑了笑 · 雪粉扑簌簌落下"));
		EXPECT_FLOAT_EQ(last_seconds(), 2.8f);
		step(80);
	}

	// The thaw takes it all at once; the next snow brings the heap back.
	sky->snow_amount = 0.0999f;
	step();
	EXPECT_FALSE(snowman->get_built());
	EXPECT_FALSE(snowman->body->is_visible());
	EXPECT_FALSE(snowman->pile->is_visible());
	EXPECT_EQ(String(snowman->call("get_prompt")), String::utf8("按 E 堆雪人"));
	sky->snow_amount = 0.5f;
	step();
	EXPECT_TRUE(snowman->pile->is_visible());
	snowman->interact(Vector3());
	step(30);
	sky->snow_amount = 0.0f;
	step();
	EXPECT_FALSE(snowman->get_building());
	EXPECT_FALSE(snowman->body->is_visible());
}

TEST_F(GardenPropTest, TheSnowmanKnowsOnlyTheSkyBesideItAtReady) {
	Node3D *yard = memnew(Node3D);
	scene_root()->add_child(yard);
	add_sky()->snow_amount = 1.0f;
	add_director();
	Snowman *snowman = add_prop<Snowman>("Snowman", Vector3(), yard);
	step();
	snowman->interact(Vector3());
	step(120);
	EXPECT_FALSE(snowman->pile->is_visible());
	EXPECT_FALSE(snowman->get_built());
	EXPECT_EQ(hint_count(), 0u);
	// A sky that turns up later is not looked for.
	SkyCycle *late = add_idle<SkyCycle>("SkyCycle", yard);
	late->snow_amount = 1.0f;
	step();
	EXPECT_FALSE(snowman->pile->is_visible());

	const Ref<AudioStreamWAV> crunch = Snowman::make_crunch_sound();
	EXPECT_TRUE(snowman->get_crunch_ready());
	EXPECT_EQ(clip_length(crunch), 9261);
	EXPECT_EQ(clip_sample_at(crunch, 0), 0);
	EXPECT_EQ(clip_sample_at(crunch, 1), 14);
	EXPECT_EQ(crunch->get_loop_mode(), AudioStreamWAV::LOOP_DISABLED);
}

TEST_F(GardenPropTest, TheSprinklerTurnsAndSpraysForTwentyTwoSecondsOrUntilSwitchedOff) {
	add_director();
	Sprinkler *sprinkler = add_prop<Sprinkler>("Sprinkler", Vector3());
	EXPECT_EQ(String(sprinkler->call("get_prompt")), String::utf8("按 E 打开洒水器"));
	step();
	sprinkler->call("interact", Vector3());
	EXPECT_EQ(int(sprinkler->call("get_uses")), 1);
	EXPECT_TRUE(bool(sprinkler->call("get_on")));
	EXPECT_EQ(String(sprinkler->call("get_prompt")), String::utf8("按 E 关掉洒水器"));
	EXPECT_TRUE(sprinkler->spray->is_emitting());
	EXPECT_TRUE(sprinkler->spray_voice->is_playing());
	EXPECT_EQ(last_hint(), String::utf8("洒水器转起来 · 水珠在阳光里发亮"));
	EXPECT_FLOAT_EQ(last_seconds(), 2.6f);
	step(60);
	EXPECT_NEAR(sprinkler->head->get_rotation().y, 2.2f, 1e-4f);

	// Left alone it stops by itself after 22 s, without a word.
	step(22 * 60 - 61);
	EXPECT_TRUE(sprinkler->get_on());
	step(2);
	EXPECT_FALSE(sprinkler->get_on());
	EXPECT_FALSE(sprinkler->spray->is_emitting());
	EXPECT_FALSE(sprinkler->spray_voice->is_playing());
	EXPECT_EQ(hint_count(), 1u);
	EXPECT_EQ(sprinkler->get_uses(), 1);
	const float resting = sprinkler->head->get_rotation().y;
	step(30);
	EXPECT_EQ(sprinkler->head->get_rotation().y, resting);

	sprinkler->interact(Vector3());
	step(30);
	sprinkler->interact(Vector3());
	EXPECT_FALSE(sprinkler->get_on());
	EXPECT_FALSE(sprinkler->spray_voice->is_playing());
	EXPECT_EQ(last_hint(), String::utf8("洒水器停了 · 叶子上还挂着水"));
	sprinkler->interact(Vector3());
	EXPECT_EQ(sprinkler->get_uses(), 3);
	EXPECT_FLOAT_EQ(sprinkler->run_time, 22.0f);

	const Ref<AudioStreamWAV> hiss = Sprinkler::make_spray_sound();
	EXPECT_EQ(clip_length(hiss), 44100);
	EXPECT_EQ(hiss->get_loop_mode(), AudioStreamWAV::LOOP_FORWARD);
	EXPECT_EQ(hiss->get_loop_begin(), 0);
	EXPECT_EQ(hiss->get_loop_end(), 44100);
	EXPECT_EQ(sprinkler->spray_stream->get_data(), hiss->get_data());
}

TEST_F(GardenPropTest, TheCairnTakesTwoMoreStonesThenIsFull) {
	add_director();
	StoneCairn *cairn = add_prop<StoneCairn>("StoneCairn", Vector3());
	const String open = String::utf8("按 E 往上放一块石头");
	const String full = String::utf8("石堆已经很高了");
	for (int i = 0; i < StoneCairn::STONE_SLOTS; i++) {
		EXPECT_EQ(cairn->stones[i]->is_visible(), i < 6) << i;
	}
	// The stack: each stone sits 0.78 of the radius below it higher and is a hair smaller.
	EXPECT_NEAR(cairn->stones[5]->get_position().y, 0.580f, 5e-4f);
	EXPECT_NEAR(cairn->stones[7]->get_position().y, 0.715f, 5e-4f);
	EXPECT_TRUE(cairn->stones[7]->get_position().is_equal_approx(Vector3(0.01f, cairn->stones[7]->get_position().y, 0.01f)));

	struct Use {
		int count, additions;
		const char *prompt;
		size_t hints;
	};
	const Use uses[] = { { 7, 1, "按 E 往上放一块石头", 1 }, { 8, 2, "石堆已经很高了", 2 }, { 8, 2, "石堆已经很高了", 2 } };
	EXPECT_EQ(String(cairn->call("get_prompt")), open);
	for (const Use &u : uses) {
		cairn->call("interact", Vector3());
		EXPECT_EQ(int(cairn->call("get_stone_count")), u.count);
		EXPECT_EQ(int(cairn->call("get_additions")), u.additions);
		EXPECT_EQ(String(cairn->call("get_prompt")), String::utf8(u.prompt));
		EXPECT_EQ(hint_count(), u.hints);
		step(120);
	}
	EXPECT_EQ(director->hints[0], std::make_pair(String::utf8("石头轻轻晃了一下 · 又稳住了"), 2.2f));
	EXPECT_TRUE(cairn->stones[7]->is_visible());
	EXPECT_NE(String(cairn->call("get_prompt")), open);
	EXPECT_EQ(String(cairn->call("get_prompt")), full);
}

TEST_F(GardenPropTest, TheNewStoneRocksAndTheOneItReplacedKeepsItsAngle) {
	StoneCairn *cairn = add_prop<StoneCairn>("StoneCairn", Vector3());
	cairn->stones[5]->set_rotation(Vector3(0, 0, 0.3f));
	step();
	// Before any use the sixth stone is held level.
	EXPECT_EQ(cairn->stones[5]->get_rotation(), Vector3());

	cairn->interact(Vector3());
	EXPECT_EQ(cairn->wobble_stone, cairn->stones[6]);
	step(10);
	const float left = cairn->wobble_time;
	EXPECT_NEAR(left, 1.6f - 10.0f / 60.0f, 1e-5f);
	EXPECT_NEAR(cairn->stones[6]->get_rotation().z, left * std::sin((1.6f - left) * 18.0f) * 0.08f, 1e-6f);
	EXPECT_NE(cairn->stones[6]->get_rotation().z, 0.0f);

	cairn->interact(Vector3());
	const float kept = cairn->stones[6]->get_rotation().z;
	step(5);
	EXPECT_EQ(cairn->stones[6]->get_rotation().z, kept);
	EXPECT_EQ(cairn->wobble_stone, cairn->stones[7]);
	EXPECT_FLOAT_EQ(cairn->wobble_time, 1.6f - 5.0f / 60.0f);

	// The rocking dies away to exactly level once the time runs out, and no more than 0.128 rad.
	float widest = 0.0f;
	for (int k = 0; k < 100; k++) {
		step();
		widest = std::fmax(widest, std::fabs(cairn->stones[7]->get_rotation().z));
	}
	EXPECT_LE(widest, 0.128f);
	EXPECT_EQ(cairn->stones[7]->get_rotation().z, 0.0f);
	EXPECT_LE(cairn->wobble_time, 0.0f);
}

TEST_F(GardenPropTest, TheSundialsStripAndReadingFollowTheTimeOfDay) {
	add_sky();
	add_director();
	Sundial *dial = add_prop<Sundial>("Sundial", Vector3());
	const float pi = static_cast<float>(Math_PI);
	struct Case {
		float time;
		float hour;
		bool day;
		const char *reading;
		float yaw, length;
	};
	const char *night = "天黑了 · 日晷只剩一圈石头的凉意";
	const Case cases[] = {
		{ 0.32f, 7.68f, true, "晷影指在 07:40 · 云影挪得很慢", 2.2619f, 1.26f },
		{ 0.5f, 12.0f, true, "晷影指在 12:00 · 云影挪得很慢", 0.0f, 0.9f },
		{ 0.375f, 9.0f, true, "晷影指在 09:00 · 云影挪得很慢", pi / 2.0f, 1.15f },
		{ 0.625f, 15.0f, true, "晷影指在 15:00 · 云影挪得很慢", -pi / 2.0f, 1.15f },
		{ 0.2401f, 5.7624f, true, "晷影指在 05:45 · 云影挪得很慢", 3.2660f, 1.4198f },
		{ 0.7599f, 18.2376f, true, "晷影指在 18:14 · 云影挪得很慢", -3.2660f, 1.4198f },
		{ 0.24f, 5.76f, false, night, 0, 0 },
		{ 0.76f, 18.24f, false, night, 0, 0 },
		{ 0.9f, 21.6f, false, night, 0, 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.time);
		sky->time_of_day = c.time;
		step();
		EXPECT_NEAR(float(dial->call("get_hour")), c.hour, 1e-4f);
		EXPECT_EQ(bool(dial->call("is_daytime")), c.day);
		EXPECT_EQ(dial->shadow->is_visible(), c.day);
		if (c.day) {
			EXPECT_NEAR(dial->shadow->get_rotation().y, c.yaw, 1e-4f);
			EXPECT_NEAR(dial->shadow->get_scale().z, c.length, 1e-4f);
			EXPECT_FLOAT_EQ(dial->shadow->get_scale().x, 1.0f);
		}
		dial->call("interact", Vector3());
		EXPECT_EQ(last_hint(), String::utf8(c.reading));
		EXPECT_FLOAT_EQ(last_seconds(), 2.8f);
	}
	EXPECT_EQ(int(dial->call("get_reads")), 9);

	// At 09:00 the strip lies toward +x, along hour mark 3.
	sky->time_of_day = 0.375f;
	step();
	MeshInstance3D *strip = Object::cast_to<MeshInstance3D>(dial->shadow->get_child(0));
	ASSERT_NE(strip, nullptr);
	const Vector3 tip = dial->shadow->get_transform().xform(Vector3(0, 0, 0.34f));
	MultiMeshInstance3D *marks = Object::cast_to<MultiMeshInstance3D>(dial->get_node_or_null(NodePath("HourMarks")));
	ASSERT_NE(marks, nullptr);
	ASSERT_EQ(marks->get_multimesh()->get_instance_count(), 12);
	const Vector3 mark3 = marks->get_multimesh()->get_instance_transform(3).origin;
	EXPECT_NEAR(mark3.x, 0.33f, 1e-5f);
	EXPECT_NEAR(mark3.z, 0.0f, 1e-5f);
	EXPECT_GT(tip.x, 0.38f);
	EXPECT_NEAR(tip.z, 0.0f, 1e-4f);
}

TEST_F(GardenPropTest, HeavyRainHidesTheStripButNotTheHourAndSnowLiesAboveThreeFive) {
	add_sky();
	add_director();
	Sundial *dial = add_prop<Sundial>("Sundial", Vector3());
	struct Case {
		float rain, snow;
		bool strip, snow_cap;
	};
	const Case cases[] = {
		{ 0.6f, 0.0f, false, false },
		{ 0.59f, 0.0f, true, false },
		{ 1.0f, 0.35f, false, false },
		{ 0.0f, 0.36f, true, true },
		{ 0.0f, 0.3501f, true, true },
		{ 0.0f, 0.35f, true, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.rain << " " << c.snow);
		sky->rain_amount = c.rain;
		sky->snow_amount = c.snow;
		step();
		EXPECT_EQ(dial->shadow->is_visible(), c.strip);
		EXPECT_EQ(dial->snow_cap->is_visible(), c.snow_cap);
		dial->interact(Vector3());
		EXPECT_EQ(last_hint(), String::utf8("晷影指在 12:00 · 云影挪得很慢"));
	}
}

TEST_F(GardenPropTest, WithoutASkyTheSundialReadsNightAndLooksForItEveryFrame) {
	Sundial *dial = add_prop<Sundial>("Sundial", Vector3());
	step(3);
	EXPECT_EQ(dial->get_hour(), 0.0f);
	EXPECT_FALSE(dial->is_daytime());
	EXPECT_FALSE(dial->shadow->is_visible());
	EXPECT_FALSE(dial->snow_cap->is_visible());
	for (int k = 0; k < 10; k++) {
		dial->interact(Vector3());
	}
	EXPECT_EQ(dial->get_reads(), 10);
	add_director();
	dial->interact(Vector3());
	EXPECT_EQ(last_hint(), String::utf8("天黑了 · 日晷只剩一圈石头的凉意"));

	add_sky()->snow_amount = 0.5f;
	step();
	EXPECT_FLOAT_EQ(dial->get_hour(), 12.0f);
	EXPECT_TRUE(dial->shadow->is_visible());
	EXPECT_TRUE(dial->snow_cap->is_visible());
}

TEST_F(GardenPropTest, TheTelescopeShowsStarNotesOnlyAtNight) {
	add_sky();
	add_director();
	Telescope *scope = add_prop<Telescope>("Telescope", Vector3());
	const String prompt = String::utf8("按 E 凑近望远镜");
	struct Case {
		float time;
		bool night;
	};
	const Case cases[] = { { 0.25f, false }, { 0.75f, false }, { 0.2499f, true }, { 0.7501f, true }, { 0.5f, false }, { 0.0f, true } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.time);
		sky->time_of_day = c.time;
		step();
		EXPECT_EQ(bool(scope->call("get_night")), c.night);
		EXPECT_EQ(scope->sparkles->is_emitting(), c.night);
		EXPECT_EQ(String(scope->call("get_prompt")), prompt);
		if (!c.night) {
			const int before = scope->get_peeks();
			const uint64_t restarts = scope->sparkles->_standin_get_restart_count();
			scope->call("interact", Vector3());
			EXPECT_EQ(last_hint(), String::utf8("天还亮着 · 等星星出来再看"));
			EXPECT_FLOAT_EQ(last_seconds(), 2.6f);
			EXPECT_EQ(scope->get_peeks(), before);
			EXPECT_EQ(scope->sparkles->_standin_get_restart_count(), restarts);
		}
	}

	sky->time_of_day = 0.9f;
	step();
	const int notes[5] = { 1, 2, 3, 0, 1 };
	for (int k = 0; k < 5; k++) {
		const uint64_t restarts = scope->sparkles->_standin_get_restart_count();
		scope->call("interact", Vector3());
		EXPECT_EQ(int(scope->call("get_peeks")), k + 1);
		EXPECT_EQ(last_hint(), String::utf8(Telescope::STAR_NOTES[notes[k]])) << k;
		EXPECT_FLOAT_EQ(last_seconds(), 4.0f);
		EXPECT_EQ(scope->sparkles->_standin_get_restart_count(), restarts + 1);
		EXPECT_EQ(String(scope->call("get_prompt")), prompt);
	}
	EXPECT_EQ(director->hints[director->hints.size() - 5].first, String::utf8("猎户座的三颗腰带星排成一条斜线。"));
	EXPECT_EQ(director->hints[director->hints.size() - 2].first, String::utf8("北斗七星挂在北边，勺柄指着北极星。"));
}

TEST_F(GardenPropTest, WithoutASkyTheTelescopeStaysInDaylight) {
	add_director();
	Telescope *scope = add_prop<Telescope>("Telescope", Vector3());
	step(3);
	scope->interact(Vector3());
	EXPECT_FALSE(scope->get_night());
	EXPECT_FALSE(scope->sparkles->is_emitting());
	EXPECT_EQ(scope->get_peeks(), 0);
	EXPECT_EQ(last_hint(), String::utf8("天还亮着 · 等星星出来再看"));
	// Found later, the sky is used from then on.
	add_sky()->time_of_day = 0.1f;
	step();
	EXPECT_TRUE(scope->get_night());
	EXPECT_TRUE(scope->sparkles->is_emitting());
}

TEST_F(GardenPropTest, AWorkbenchStrokeLastsOneSecondAndASecondUseRestartsIt) {
	add_director();
	Workbench *bench = add_prop<Workbench>("Workbench", Vector3(1, 0, 1));
	bench->set_rotation(Vector3(0, 2.0f, 0));
	EXPECT_TRUE(bench->get_rotation().is_equal_approx(Vector3(0, 2.0f, 0)));
	Workbench *turned = memnew(Workbench);
	turned->set_rotation(Vector3(0.1f, 1.0f, 0));
	scene_root()->add_child(turned);
	EXPECT_TRUE(turned->get_rotation().is_equal_approx(Vector3(0, -0.7f, 0)));

	EXPECT_FALSE(bench->is_working());
	bench->call("interact", Vector3());
	EXPECT_TRUE(bool(bench->call("is_working")));
	EXPECT_TRUE(bench->plane_player->is_playing());
	EXPECT_EQ(last_hint(), String::utf8("推了两下刨子 · 刨花打着卷落在脚边"));
	EXPECT_FLOAT_EQ(last_seconds(), 2.8f);
	step(30);
	EXPECT_NEAR(bench->plane->get_position().x, -0.28f + 0.16f * std::sin(20.0f * bench->work_timer), 1e-6f);
	EXPECT_NE(bench->plane->get_position().x, -0.28f);
	EXPECT_GT(bench->plane_player->get_playback_position(), 0.3f);

	bench->call("interact", Vector3());
	EXPECT_FLOAT_EQ(bench->work_timer, 1.0f);
	EXPECT_LT(bench->plane_player->get_playback_position(), 0.05f);
	EXPECT_EQ(int(bench->call("get_uses")), 2);
	EXPECT_EQ(hint_count(), 2u);
	step(59);
	EXPECT_TRUE(bench->is_working());
	// Sixty float frame times leave a sliver of the second; the next frame ends the stroke for good.
	step(2);
	EXPECT_FALSE(bench->is_working());
	EXPECT_EQ(bench->work_timer, 0.0f);
	EXPECT_FLOAT_EQ(bench->plane->get_position().x, -0.28f);
	EXPECT_EQ(String(bench->call("get_prompt")), String::utf8("按 E 推两下刨子"));
	EXPECT_NEAR(bench->shavings->get_rotation().y, 0.05f * std::sin(1.4f * bench->clock), 1e-6f);
}

TEST_F(GardenPropTest, SnowLiesOnTheWorkbenchOnlyAboveThreeFive) {
	Workbench *bench = add_prop<Workbench>("Workbench", Vector3());
	step();
	EXPECT_FALSE(bench->snow_cap->is_visible());
	add_sky();
	const float snows[] = { 0.35f, 0.351f, 1.0f, 0.35f, 0.0f };
	for (float snow : snows) {
		sky->snow_amount = snow;
		step();
		EXPECT_EQ(bench->snow_cap->is_visible(), snow > 0.35f) << snow;
	}
}

TEST_F(GardenPropTest, ThePlaningSoundIsHalfASecondOfFlutteringRasp) {
	const Ref<AudioStreamWAV> clip = Workbench::make_plane_sound();
	ASSERT_TRUE(clip.is_valid());
	EXPECT_EQ(clip_length(clip), 11025);
	EXPECT_EQ(clip->get_format(), AudioStreamWAV::FORMAT_16_BITS);
	EXPECT_EQ(clip->get_mix_rate(), 22050);
	EXPECT_FALSE(clip->is_stereo());
	EXPECT_EQ(clip->get_loop_mode(), AudioStreamWAV::LOOP_DISABLED);
	// The half-sine envelope: silent at both ends, loudest in the middle, never past 13000.
	int edge = 0;
	int middle = 0;
	for (int64_t i = 0; i < clip_length(clip); i++) {
		const int v = std::abs(static_cast<int>(clip_sample_at(clip, i)));
		EXPECT_LE(v, 13000);
		(i < 200 || i > 10825 ? edge : middle) = std::max(i < 200 || i > 10825 ? edge : middle, v);
	}
	EXPECT_EQ(clip_sample_at(clip, 0), 0);
	EXPECT_LT(edge, 600);
	EXPECT_GT(middle, 2000);
	// Made the same on every run.
	EXPECT_EQ(Workbench::make_plane_sound()->get_data(), clip->get_data());
}

TEST_F(GardenPropTest, TheYarnBasketCountsEveryTouchAndItsNeedlesSwayGently) {
	add_director();
	YarnBasket *basket = add_prop<YarnBasket>("YarnBasket", Vector3(2, 3, 4));
	basket->call("interact", Vector3());
	basket->call("interact", Vector3());
	EXPECT_EQ(int(basket->call("get_touches")), 2);
	ASSERT_EQ(hint_count(), 2u);
	for (const auto &hint : director->hints) {
		EXPECT_EQ(hint, std::make_pair(String::utf8("毛线软软的 · 有太阳晒过的味道"), 2.6f));
	}
	float widest = 0.0f;
	for (int k = 0; k < 420; k++) {
		step();
		widest = std::fmax(widest, std::fabs(basket->needles->get_rotation().y));
	}
	EXPECT_LE(widest, 0.04f);
	EXPECT_GT(widest, 0.039f);
	EXPECT_NEAR(basket->needles->get_rotation().y, 0.04f * std::sin(0.9f * basket->clock), 1e-6f);
	EXPECT_EQ(String(basket->call("get_prompt")), String::utf8("按 E 摸摸毛线"));
}

TEST_F(GardenPropTest, TheMainSceneStandsThemOnLandClearOfEachOtherAndOfTheSpawnPad) {
	add_terrain();
	for (const GardenRow &row : garden_rows()) {
		SCOPED_TRACE(row.name);
		const ScenePlacement placed = main_scene_placement<Interactable>(row.name);
		ASSERT_TRUE(placed.found);
		EXPECT_NEAR(placed.position.y, terrain->height_at(placed.position.x, placed.position.z), 0.005f);
		EXPECT_FALSE(terrain->is_in_lake(placed.position.x, placed.position.z, 0.3f));
		EXPECT_GT(placed.position.y, terrain->water_level + 0.25f);
		EXPECT_GT(Vector2(placed.position.x, placed.position.z).distance_to(Vector2(0, -28)), 5.0f);
		EXPECT_EQ(usables_too_close(row.name), std::vector<std::string>());
	}
}
