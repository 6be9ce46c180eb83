// The dog, the oven, the washing line, the coop, the fairy ring, the guitar and the bookshelf, each run
// frame by frame at a fixed 1/60 s beside a sky the test sets, a player and a director that records
// every hint.

#include "props/bookshelf.h"
#include "props/bread_oven.h"
#include "props/camp_guitar.h"
#include "props/chicken_coop.h"
#include "props/clothesline.h"
#include "props/dog_fetch.h"
#include "props/fairy_ring.h"
#include "props/prop_fixture.h"
#include "props/scene_reach.h"

#include <godot_cpp/classes/audio_stream_player.hpp>
#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/classes/omni_light3d.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/variant/utility_functions.hpp>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace godot;

namespace {

int peak_of(const Ref<AudioStreamWAV> &p_clip) {
	int peak = 0;
	for (int64_t i = 0; i < clip_length(p_clip); i++) {
		peak = std::max(peak, std::abs(static_cast<int>(clip_sample_at(p_clip, i))));
	}
	return peak;
}

// The box pieces directly under p_node, in build order: size, position, rotation and colour.
struct Piece {
	Vector3 size;
	Vector3 position;
	Vector3 rotation;
	Color color;
	bool operator==(const Piece &p_other) const { return size == p_other.size && position == p_other.position && rotation == p_other.rotation && color == p_other.color; }
};

std::vector<Piece> box_pieces(Node *p_node) {
	std::vector<Piece> pieces;
	for (int i = 0; i < p_node->get_child_count(); i++) {
		MeshInstance3D *mesh = Object::cast_to<MeshInstance3D>(p_node->get_child(i));
		Ref<BoxMesh> box = mesh ? Ref<BoxMesh>(mesh->get_mesh()) : Ref<BoxMesh>();
		if (box.is_null()) {
			continue;
		}
		Ref<ShaderMaterial> material = box->get_material();
		pieces.push_back({ box->get_size(), mesh->get_position(), mesh->get_rotation(), material.is_valid() ? Color(material->get_shader_parameter("albedo")) : Color() });
	}
	return pieces;
}

// A prop named after its class under p_parent.
template <class T>
T *spawn_prop(Node *p_parent, const Vector3 &p_position, const Vector3 &p_rotation = Vector3()) {
	T *prop = memnew(T);
	prop->set_name(T::get_class_static());
	prop->set_position(p_position);
	prop->set_rotation(p_rotation);
	p_parent->add_child(prop);
	return prop;
}

} // namespace

class CampYardPropTest : public PropTest {
protected:
	// A real player that stays where the test puts it.
	Player *add_still_player(const Vector3 &p_feet) {
		Player *body = add_player(p_feet);
		hold_still(body);
		return body;
	}
	template <class T>
	T *add_prop(const Vector3 &p_position, const Vector3 &p_rotation = Vector3()) {
		return spawn_prop<T>(scene_root(), p_position, p_rotation);
	}
};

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
		{ "Bookshelf", [](Node *p) { return spawn_prop<Bookshelf>(p, Vector3()); },
				{ { "按 E 抽一本书读读", "「雨落在屋檐上，像有人在很远的地方翻书。」", 4.2f },
						{ "按 E 抽一本书读读", "「湖面结冰的那几天，连时间也走得慢一些。」", 4.2f } } },
		{ "CampGuitar", [](Node *p) { return spawn_prop<CampGuitar>(p, Vector3()); },
				{ { "按 E 弹一段吉他", "木吉他 · 四个和弦慢慢转", 2.6f },
						{ "按 E 停下吉他", "吉他声停了 · 火堆还在响", 2.6f },
						{ "按 E 弹一段吉他", "木吉他 · 四个和弦慢慢转", 2.6f } } },
		{ "DogFetch", [](Node *p) { return spawn_prop<DogFetch>(p, Vector3()); },
				{ { "按 E 把球扔出去", nullptr, 0.0f },
						{ "小狗正追着球跑…", nullptr, 0.0f } } },
		{ "BreadOven", [](Node *p) { return spawn_prop<BreadOven>(p, Vector3()); },
				{ { "按 E 生火烤面包", "添了把柴 · 炉膛慢慢亮起来", 2.6f },
						{ "炉火正旺 · 再等等", "炉膛里的柴噼啪响 · 面包还在里头", 2.4f } } },
		{ "Clothesline", [](Node *p) { return spawn_prop<Clothesline>(p, Vector3()); },
				{ { "按 E 把衣服收进木盆", "把衣服收进木盆 · 等天晴再晾", 3.0f },
						{ "按 E 把衣服晾回绳上", "衣服晾回绳上 · 风一吹轻轻晃", 3.0f },
						{ "按 E 把衣服收进木盆", "把衣服收进木盆 · 等天晴再晾", 3.0f } } },
		{ "FairyRing", [](Node *p) { return spawn_prop<FairyRing>(p, Vector3()); },
				{ { "按 E 采一朵蘑菇", "采了一朵小蘑菇 · 过一会儿还会冒出来", 2.8f },
						{ "按 E 采一朵蘑菇", "采了一朵小蘑菇 · 过一会儿还会冒出来", 2.8f } } },
		{ "ChickenCoop", [](Node *p) { return spawn_prop<ChickenCoop>(p, Vector3()); },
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

// ---- Bookshelf ---------------------------------------------------------------------------------------

TEST_F(CampYardPropTest, TheBookshelfCyclesItsSixQuotesWithAStepOfPitchPerRead) {
	add_director();
	Bookshelf *shelf = add_prop<Bookshelf>(Vector3(1, 0.37f, 2), Vector3(0, 1.5708f, 0));
	EXPECT_EQ(shelf->get_last_index(), -1);
	EXPECT_EQ(shelf->get_read_count(), 0);
	EXPECT_EQ(int(shelf->call("get_book_count")), 27);
	EXPECT_FALSE(shelf->is_processing());
	// Turned to its wall, the reading spot still lies toward world +z.
	EXPECT_TRUE(shelf->get_interact_pos().is_equal_approx(Vector3(1, 1.52f, 2.25f)));

	struct Read {
		int quote;
		float pitch;
	};
	const Read reads[] = { { 0, 0.99f }, { 1, 1.02f }, { 2, 1.05f }, { 3, 0.96f }, { 4, 0.99f }, { 5, 1.02f }, { 0, 1.05f } };
	for (const Read &r : reads) {
		shelf->call("interact", Vector3());
		EXPECT_EQ(last_hint(), String::utf8(Bookshelf::QUOTES[r.quote])) << r.quote;
		EXPECT_FLOAT_EQ(last_seconds(), 4.2f);
		EXPECT_FLOAT_EQ(shelf->page_voice->get_pitch_scale(), r.pitch) << r.quote;
		EXPECT_TRUE(shelf->page_voice->is_playing());
		EXPECT_EQ(shelf->get_last_index(), r.quote);
	}
	EXPECT_EQ(director->hints.back().first, String::utf8("「雨落在屋檐上，像有人在很远的地方翻书。」"));
	EXPECT_EQ(int(shelf->call("get_read_count")), 7);
	EXPECT_EQ(int(shelf->call("get_last_index")), 0);
}

TEST_F(CampYardPropTest, TheBookshelfLaysOutTheSameTwentySevenBooksOnEveryRun) {
	Bookshelf *first = add_prop<Bookshelf>(Vector3());
	UtilityFunctions::randomize();
	Bookshelf *second = add_prop<Bookshelf>(Vector3(4, 0, 0));
	const std::vector<Piece> pieces = box_pieces(first);
	EXPECT_EQ(pieces, box_pieces(second));

	// The case's seven boards, then the books (0.2 m deep) with their spine bands.
	int books = 0;
	int bands = 0;
	float row_end = -1.0f;
	for (size_t i = 7; i < pieces.size(); i++) {
		const Piece &p = pieces[i];
		if (p.size.z == 0.2f) {
			books++;
			EXPECT_GE(p.size.x, 0.035f);
			EXPECT_LT(p.size.x, 0.065f);
			EXPECT_GE(p.size.y, 0.26f);
			EXPECT_LT(p.size.y, 0.38f);
			EXPECT_LE(std::fabs(p.rotation.z), 0.1f);
			row_end = p.position.x + p.size.x / 2.0f;
			if (books % 9 == 0) {
				EXPECT_GT(row_end, -0.3f) << books;
				EXPECT_LT(row_end, 0.07f) << books;
			}
		} else {
			bands++;
			EXPECT_EQ(p.rotation, Vector3());
			EXPECT_NEAR(p.position.z, 0.112f, 1e-6f);
			EXPECT_EQ(p.color, Color(0.9f, 0.84f, 0.66f));
		}
	}
	EXPECT_EQ(books, 27);
	EXPECT_GT(bands, 0);
	EXPECT_LT(bands, 27);

	const Ref<AudioStreamWAV> page = first->page_sound;
	EXPECT_EQ(clip_length(page), 7497);
	EXPECT_EQ(page->get_loop_mode(), AudioStreamWAV::LOOP_DISABLED);
	EXPECT_LE(peak_of(page), 26000);
	EXPECT_GT(peak_of(page), 1000);
	EXPECT_EQ(page->get_data(), Bookshelf::make_page_sound()->get_data());
	EXPECT_EQ(first->page_voice->get_volume_db(), -13.0f);
	EXPECT_TRUE(first->dust_motes->is_emitting());
}

// ---- CampGuitar --------------------------------------------------------------------------------------

TEST_F(CampYardPropTest, TheGuitarTuneIsASixteenSecondLoopPeakingAtSevenTenthsOfFullScale) {
	const int64_t offsets[] = { 0, 20286, 40572, 60858 };
	for (int s = 0; s < 4; s++) {
		EXPECT_EQ(CampGuitar::strum_offset(s), offsets[s]) << s;
	}
	const Ref<AudioStreamWAV> tune = CampGuitar::make_tune_stream();
	ASSERT_EQ(clip_length(tune), 352800);
	EXPECT_EQ(tune->get_loop_mode(), AudioStreamWAV::LOOP_FORWARD);
	EXPECT_EQ(tune->get_loop_begin(), 0);
	EXPECT_EQ(tune->get_loop_end(), 352800);
	EXPECT_EQ(tune->get_mix_rate(), 22050);
	EXPECT_NEAR(peak_of(tune), 23040, 1);
	// Silence before the first note; the fade brings the cut tail of the last strum down to the loop point.
	EXPECT_EQ(clip_sample_at(tune, 0), 0);
	int tail = 0;
	for (int64_t i = 352700; i < 352800; i++) {
		tail = std::max(tail, std::abs(static_cast<int>(clip_sample_at(tune, i))));
	}
	EXPECT_LT(tail, 23040 / 15);
	int before_fade = 0;
	for (int64_t i = 348000; i < 350800; i++) {
		before_fade = std::max(before_fade, std::abs(static_cast<int>(clip_sample_at(tune, i))));
	}
	EXPECT_GT(before_fade, 4 * tail);
}

TEST_F(CampYardPropTest, TheGuitarPlaysUntilTheNextPressAndCountsOnlyStarts) {
	add_director();
	CampGuitar *guitar = add_prop<CampGuitar>(Vector3(2, 0, 1));
	EXPECT_TRUE(bool(guitar->call("get_tune_ready")));
	EXPECT_FALSE(bool(guitar->call("get_playing")));
	EXPECT_FALSE(guitar->note_motes->is_emitting());
	EXPECT_EQ(guitar->get_interact_pos(), Vector3(2, 0.45f, 1));
	EXPECT_EQ(guitar->voice->get_stream(), guitar->tune_stream);
	const Vector3 rest(0, 0.08f, 0.02f);

	guitar->call("interact", Vector3());
	EXPECT_TRUE(guitar->voice->is_playing());
	EXPECT_TRUE(guitar->note_motes->is_emitting());
	EXPECT_EQ(int(guitar->call("get_times")), 1);
	float widest = 0.0f;
	for (int k = 0; k < 120; k++) {
		frames(1);
		const Vector3 at = guitar->strings->get_position();
		EXPECT_NEAR(at.z, rest.z + 0.0015f * std::sin(22.0f * guitar->time), 1e-7f);
		widest = std::max(widest, std::fabs(at.z - rest.z));
	}
	EXPECT_GT(widest, 0.0014f);
	EXPECT_EQ(String(guitar->call("get_prompt")), String::utf8("按 E 停下吉他"));
	EXPECT_GT(guitar->voice->get_playback_position(), 1.5f);

	guitar->call("interact", Vector3());
	EXPECT_FALSE(guitar->voice->is_playing());
	EXPECT_FALSE(guitar->note_motes->is_emitting());
	EXPECT_EQ(guitar->get_times(), 1);
	const Vector3 stopped = guitar->strings->get_position();
	frames(30);
	EXPECT_EQ(guitar->strings->get_position(), stopped);

	// The next start begins again at the first chord.
	guitar->call("interact", Vector3());
	EXPECT_LT(guitar->voice->get_playback_position(), 0.001f);
	EXPECT_EQ(guitar->get_times(), 2);
}

// ---- DogFetch ----------------------------------------------------------------------------------------

TEST_F(CampYardPropTest, AThrownBallLandsAheadAndTheDogBringsItBackToThePlayer) {
	struct Case {
		const char *what;
		bool with_terrain;
		Vector3 node;
	};
	const Case cases[] = {
		{ "no terrain: flat ground at 0", false, Vector3(2, 0, 3) },
		{ "the real terrain on the flat pad by the cabin", true, Vector3(12, 0.35f, 8) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Node3D *holder = memnew(Node3D);
		scene_root()->add_child(holder);
		TerrainBuilder *ground = c.with_terrain ? add_idle<TerrainBuilder>("Terrain", holder) : nullptr;
		auto height = [&](float p_x, float p_z) { return ground ? ground->height_at(p_x, p_z) : 0.0f; };
		const Vector3 feet(c.node.x, height(c.node.x, c.node.z), c.node.z + 1.0f);
		Player *thrower = add_still_player(feet);
		thrower->facing = Vector3(0, 0, -1);
		DogFetch *dog = spawn_prop<DogFetch>(holder, c.node);
		frames(1);
		EXPECT_EQ(dog->get_wag(), 1.5f);
		EXPECT_FLOAT_EQ(dog->bark_player->get_pitch_scale(), 1.0f);

		dog->call("interact", feet);
		EXPECT_EQ(dog->get_state(), DogFetch::BALL_FLYING);
		EXPECT_TRUE(dog->bark_player->is_playing());
		EXPECT_FLOAT_EQ(dog->bark_player->get_pitch_scale(), 1.0f);
		EXPECT_TRUE(dog->get_ball_pos().is_equal_approx(feet + Vector3(0, 1.1f, -0.8f)));

		int flight = 0;
		while (dog->get_state() == DogFetch::BALL_FLYING && flight < 400) {
			frames(1);
			flight++;
			if (dog->get_state() == DogFetch::BALL_FLYING) {
				EXPECT_FLOAT_EQ(dog->get_wag(), 2.0f);
			}
		}
		EXPECT_NEAR(flight / 60.0f, 0.75f, 1.5f / 60.0f);
		const Vector3 landed = dog->get_ball_pos();
		EXPECT_NEAR(feet.z - landed.z, 4.93f, 0.06f);
		EXPECT_FLOAT_EQ(landed.x, feet.x);
		EXPECT_FLOAT_EQ(landed.y, height(landed.x, landed.z) + 0.12f);
		EXPECT_TRUE(dog->ball_node->get_global_position().is_equal_approx(landed));

		// Busy: a press changes nothing.
		dog->call("interact", feet);
		EXPECT_EQ(dog->get_state(), DogFetch::RUNNING_TO_BALL);
		EXPECT_EQ(dog->get_ball_pos(), landed);
		EXPECT_EQ(String(dog->call("get_prompt")), String::utf8("小狗正追着球跑…"));

		frames(2);
		EXPECT_FLOAT_EQ(dog->get_wag(), 9.2f);
		int run = 0;
		while (dog->get_state() == DogFetch::RUNNING_TO_BALL && run++ < 600) {
			frames(1);
		}
		ASSERT_EQ(dog->get_state(), DogFetch::CARRYING_BACK);
		EXPECT_FALSE(dog->ball_node->is_visible());
		frames(2);
		EXPECT_FLOAT_EQ(dog->get_wag(), 9.8f);
		dog->call("interact", feet);
		EXPECT_EQ(dog->get_state(), DogFetch::CARRYING_BACK);

		int carry = 0;
		while (dog->get_state() == DogFetch::CARRYING_BACK && carry++ < 600) {
			frames(1);
		}
		ASSERT_EQ(dog->get_state(), DogFetch::DROPPING);
		EXPECT_EQ(dog->get_fetch_count(), 1);
		EXPECT_EQ(dog->get_wag(), 1.5f);
		EXPECT_FLOAT_EQ(dog->bark_player->get_pitch_scale(), 1.06f);
		const Vector3 dog_at = dog->get_dog_pos();
		const Vector3 origin = dog->get_global_position();
		EXPECT_LT(Vector2(origin.x + dog_at.x - feet.x, origin.z + dog_at.z - feet.z).length(), 0.9f);
		const Vector3 dropped = dog->get_ball_pos();
		EXPECT_FLOAT_EQ(dropped.x, dog_at.x + 0.25f);
		EXPECT_FLOAT_EQ(dropped.z, dog_at.z + 0.25f);
		EXPECT_FLOAT_EQ(dropped.y, height(origin.x + dropped.x, origin.z + dropped.z) + 0.12f);
		EXPECT_TRUE(dog->ball_node->is_visible());
		EXPECT_TRUE(dog->ball_node->get_global_position().is_equal_approx(Vector3(origin.x + dropped.x, dropped.y, origin.z + dropped.z)));

		// The pause after the drop: still busy for a second, then ready for the next throw.
		dog->call("interact", feet);
		EXPECT_EQ(dog->get_state(), DogFetch::DROPPING);
		frames(60);
		EXPECT_EQ(dog->get_state(), DogFetch::DROPPING);
		frames(1);
		EXPECT_EQ(dog->get_state(), DogFetch::IDLE);
		EXPECT_EQ(String(dog->call("get_prompt")), String::utf8("按 E 把球扔出去"));
		dog->call("interact", feet);
		EXPECT_FLOAT_EQ(dog->bark_player->get_pitch_scale(), 1.06f);

		holder->queue_free();
		thrower->queue_free();
		frames(1);
	}
}

TEST_F(CampYardPropTest, AThrowFollowsTheFacingUnlessItIsTooShort) {
	Player *thrower = add_still_player(Vector3(0, 0, 5));
	DogFetch *dog = add_prop<DogFetch>(Vector3());
	frames(1);
	struct Case {
		Vector3 facing;
		Vector3 along;
	};
	const Case cases[] = {
		{ Vector3(0, 0, -1), Vector3(0, 0, -1) },
		{ Vector3(3, 0, 4), Vector3(0.6f, 0, 0.8f) },
		{ Vector3(-0.07f, 0, 0.07f), Vector3(0, 0, 1) },
		{ Vector3(0.0999f, 0, 0), Vector3(0, 0, 1) },
		{ Vector3(0.1001f, 0, 0), Vector3(1, 0, 0) },
		{ Vector3(), Vector3(0, 0, 1) },
	};
	for (const Case &c : cases) {
		dog->state = DogFetch::IDLE;
		thrower->facing = c.facing;
		dog->interact(Vector3(1, 2, 3));
		EXPECT_TRUE(dog->ball_pos.is_equal_approx(Vector3(1, 3.1f, 3) + 0.8f * c.along)) << c.facing.x << " " << c.facing.z;
		EXPECT_TRUE(dog->ball_vel.is_equal_approx(5.5f * c.along + Vector3(0, 3.2f, 0))) << c.facing.x << " " << c.facing.z;
	}
}

TEST_F(CampYardPropTest, TheDogStandsOnTheGroundUnderItsLogicWhereverTheNodeIs) {
	add_terrain();
	// Raised 2 m and turned: the dog still stands on the terrain, facing its own heading.
	DogFetch *dog = add_prop<DogFetch>(Vector3(3, 2, -4), Vector3(0, 1.2f, 0));
	add_still_player(Vector3(3, terrain->height_at(3, -1), -1))->facing = Vector3(0, 0, 1);
	frames(1);
	EXPECT_NEAR(dog->dog_node->get_global_position().y, terrain->height_at(3, -4), 1e-5f);
	dog->interact(Vector3(3, terrain->height_at(3, -1), -1));
	int guard = 0;
	while (dog->get_state() != DogFetch::CARRYING_BACK && guard++ < 600) {
		frames(1);
	}
	frames(10);
	const Vector3 at = dog->get_dog_pos();
	const Transform3D drawn = dog->dog_node->get_global_transform();
	EXPECT_TRUE(drawn.origin.is_equal_approx(Vector3(3 + at.x, terrain->height_at(3 + at.x, -4 + at.z), -4 + at.z)));
	EXPECT_FLOAT_EQ(at.y, terrain->height_at(3 + at.x, -4 + at.z));
	EXPECT_TRUE(drawn.basis.is_equal_approx(Basis(Vector3(0, 1, 0), dog->dog_yaw)));
	// Carrying the ball back from beyond the player, toward −z.
	EXPECT_NEAR(std::fabs(dog->dog_yaw), 3.14159f, 0.2f);
	// The throwing spot stays with the node.
	EXPECT_EQ(dog->get_interact_pos(), dog->get_global_position() + Vector3(0, 0.4f, 0));
}

TEST_F(CampYardPropTest, WithoutAPlayerTheBallGoesAlongZAndIsDroppedWhereTheDogPicksItUp) {
	DogFetch *dog = add_prop<DogFetch>(Vector3(1, 0, 1));
	frames(1);
	dog->interact(Vector3(1, 0, 1));
	EXPECT_TRUE(dog->ball_vel.is_equal_approx(Vector3(0, 3.2f, 5.5f)));
	int guard = 0;
	while (dog->get_state() != DogFetch::DROPPING && guard++ < 900) {
		frames(1);
	}
	ASSERT_EQ(dog->get_state(), DogFetch::DROPPING);
	EXPECT_EQ(dog->get_fetch_count(), 1);
	EXPECT_GT(dog->get_dog_pos().z, 4.0f);
	EXPECT_FLOAT_EQ(dog->get_ball_pos().y, 0.12f);
}

TEST_F(CampYardPropTest, ABallCaughtHighIsFetchedFromBelowAfterThreeSeconds) {
	DogFetch *dog = add_prop<DogFetch>(Vector3());
	frames(1);
	dog->interact(Vector3(0, 0, 0));
	// Hold the ball up in the air by hand, as if it had caught on a branch.
	int held = 0;
	while (dog->get_state() == DogFetch::BALL_FLYING && held++ < 300) {
		dog->ball_vel = Vector3();
		dog->ball_pos = Vector3(0, 3, 2);
		frames(1);
	}
	EXPECT_NEAR(held / 60.0f, 3.0f, 1.5f / 60.0f);
	EXPECT_EQ(dog->get_state(), DogFetch::RUNNING_TO_BALL);
	EXPECT_GT(dog->get_ball_pos().y, 2.99f);
	int guard = 0;
	while (dog->get_state() == DogFetch::RUNNING_TO_BALL && guard++ < 300) {
		frames(1);
	}
	EXPECT_EQ(dog->get_state(), DogFetch::CARRYING_BACK);
	EXPECT_LT(Vector2(dog->get_dog_pos().x, dog->get_dog_pos().z - 2.0f).length(), 0.45f);
}

TEST_F(CampYardPropTest, TheBarkFallsFromSixHundredHertzAndStaysTheSameOnEveryRun) {
	const Ref<AudioStreamWAV> bark = DogFetch::make_bark();
	EXPECT_EQ(clip_length(bark), 4851);
	EXPECT_EQ(bark->get_loop_mode(), AudioStreamWAV::LOOP_DISABLED);
	EXPECT_EQ(bark->get_data(), DogFetch::make_bark()->get_data());
	EXPECT_LE(peak_of(bark), 28000);
	EXPECT_GT(peak_of(bark), 10000);
	EXPECT_EQ(clip_sample_at(bark, 0), 0);
}

// ---- BreadOven ---------------------------------------------------------------------------------------

TEST_F(CampYardPropTest, TheOvenBakesForSixSecondsAndTheLoafStays) {
	add_director();
	add_terrain();
	BreadOven *oven = add_prop<BreadOven>(Vector3(30, 5, -3), Vector3(0, 0.7f, 0));
	EXPECT_FLOAT_EQ(oven->get_rotation().y, 2.2f);
	EXPECT_FLOAT_EQ(oven->get_global_position().y, terrain->height_at(30, -3));
	EXPECT_EQ(oven->get_interact_pos(), oven->get_global_position() + Vector3(0, 0.75f, 0));
	frames(1);
	EXPECT_FALSE(oven->has_bread());
	EXPECT_FALSE(oven->fire_light->is_visible());

	for (int bake = 1; bake <= 2; bake++) {
		oven->call("interact", Vector3());
		EXPECT_TRUE(bool(oven->call("is_baking")));
		// The summed frame time reaches 6 s in frame 360, and that frame ends the bake.
		for (int k = 1; k < 360; k++) {
			frames(1);
			ASSERT_TRUE(oven->is_baking()) << k;
		}
		EXPECT_TRUE(oven->fire_light->is_visible());
		EXPECT_TRUE(oven->smoke->is_emitting());
		const float t = oven->time;
		EXPECT_NEAR(oven->fire_light->get_param(Light3D::PARAM_ENERGY), 0.6f + 0.18f * std::sin(9.0f * t) + 0.08f * std::sin(23.0f * t), 1e-6f);
		EXPECT_EQ(oven->get_bakes(), bake - 1);
		frames(1);
		EXPECT_FALSE(oven->is_baking());
		EXPECT_EQ(int(oven->call("get_bakes")), bake);
		EXPECT_TRUE(bool(oven->call("has_bread")));
		EXPECT_EQ(last_hint(), String::utf8("面包出炉 · 外壳脆，掰开还冒热气"));
		EXPECT_FLOAT_EQ(last_seconds(), 3.0f);
		EXPECT_FALSE(oven->fire_light->is_visible());
		EXPECT_FALSE(oven->smoke->is_emitting());
		EXPECT_EQ(String(oven->call("get_prompt")), String::utf8("按 E 生火烤面包"));
	}
	frames(7);
	EXPECT_NEAR(oven->bread_node->get_scale().y, 1.0f + 0.01f * std::sin(2.0f * oven->time), 1e-6f);
}

TEST_F(CampYardPropTest, APressDuringTheBakeLeavesItsTimer) {
	add_director();
	BreadOven *oven = add_prop<BreadOven>(Vector3());
	oven->interact(Vector3());
	frames(200);
	const float left = oven->bake_timer;
	oven->interact(Vector3());
	EXPECT_EQ(oven->bake_timer, left);
	EXPECT_EQ(last_hint(), String::utf8("炉膛里的柴噼啪响 · 面包还在里头"));
	frames(159);
	EXPECT_TRUE(oven->is_baking());
	frames(1);
	EXPECT_FALSE(oven->is_baking());
}

TEST_F(CampYardPropTest, TheOvensSnowCapShowsOnlyAboveThreeFive) {
	BreadOven *oven = add_prop<BreadOven>(Vector3());
	frames(1);
	EXPECT_FALSE(oven->snow_cap->is_visible());
	add_sky();
	struct Case {
		float snow;
		bool capped;
	};
	const Case cases[] = { { 0.35f, false }, { 0.3501f, true }, { 1.0f, true }, { 0.0f, false } };
	for (const Case &c : cases) {
		sky->snow_amount = c.snow;
		frames(1);
		EXPECT_EQ(oven->snow_cap->is_visible(), c.capped) << c.snow;
	}
}

// ---- Clothesline -------------------------------------------------------------------------------------

TEST_F(CampYardPropTest, TheWashingLineSoaksInRainDripsAndDriesAgain) {
	add_sky();
	Clothesline *line = add_prop<Clothesline>(Vector3(2, 0, 1));
	EXPECT_LT((line->garments[0]->get_position() - Vector3(-0.95f, 1.3982f, 0)).length(), 1e-4f);
	EXPECT_EQ(line->garments[0]->get_name(), StringName("Garment0"));
	EXPECT_NEAR(Clothesline::rope_height(0), 1.34f, 1e-6f);
	EXPECT_NEAR(Clothesline::rope_height(1.5f), 1.5f, 1e-6f);
	line->garment_materials[2]->set_shader_parameter("albedo", Color(0, 0, 0));
	frames(1);
	EXPECT_EQ(Color(line->garment_materials[2]->get_shader_parameter("albedo")), Color(0.88f, 0.72f, 0.35f));

	sky->rain_amount = 1.0f;
	int first_drip = 0;
	int soaked = 0;
	for (int k = 2; k <= 240 && !soaked; k++) {
		frames(1);
		if (!first_drip && line->get_drips_emitting()) {
			first_drip = k - 1;
			EXPECT_GT(line->get_wet_level(), 0.35f);
		}
		if (line->get_wet_level() == 1.0f) {
			soaked = k - 1;
		}
	}
	EXPECT_NEAR(first_drip / 60.0f, 1.0f, 1.5f / 60.0f);
	EXPECT_NEAR(soaked / 60.0f, 2.857f, 1.5f / 60.0f);
	const Color wet = line->garment_materials[0]->get_shader_parameter("albedo");
	EXPECT_NEAR(wet.r, 0.5336f, 1e-5f);
	EXPECT_NEAR(wet.g, 0.522f, 1e-5f);
	EXPECT_NEAR(wet.b, 0.4872f, 1e-5f);
	EXPECT_TRUE(line->drips->get_global_position().is_equal_approx(line->get_global_position() + Vector3(0, 0.85f, 0)));

	// Taken in: hidden, and the drips stop on the next frame; hung out wet, they start again at once.
	line->call("interact", Vector3());
	for (Node3D *garment : line->garments) {
		EXPECT_FALSE(garment->is_visible());
	}
	frames(1);
	EXPECT_FALSE(line->get_drips_emitting());
	line->call("interact", Vector3());
	frames(1);
	EXPECT_TRUE(line->get_drips_emitting());

	sky->rain_amount = 0.0f;
	int dry = 0;
	while (line->get_drips_emitting() && dry++ < 240) {
		frames(1);
	}
	EXPECT_LE(line->get_wet_level(), 0.35f);
	EXPECT_NEAR(dry / 60.0f, 0.65f / 0.35f, 1.5f / 60.0f);
	const Color drying = line->garment_materials[3]->get_shader_parameter("albedo");
	const float w = line->applied_wet_level;
	EXPECT_NEAR(drying.r, 0.70f + (0.70f * 0.58f - 0.70f) * w, 1e-5f);
	EXPECT_LE(std::fabs(w - line->get_wet_level()), 0.008f + 1e-6f);
}

TEST_F(CampYardPropTest, SnowLaysElevenClumpsOnTheRopeAndHalvesTheSway) {
	add_sky();
	Clothesline *line = add_prop<Clothesline>(Vector3());
	EXPECT_FLOAT_EQ(Clothesline::sway_amplitude(0.0f), 0.085f);
	EXPECT_FLOAT_EQ(Clothesline::sway_amplitude(1.0f), 0.0425f);
	struct Case {
		float level;
		int clumps;
	};
	const Case cases[] = { { 0.42f, 0 }, { 0.4201f, 11 }, { 1.0f, 11 }, { 0.1f, 0 } };
	for (const Case &c : cases) {
		sky->snow_amount = c.level;
		line->snow_level = c.level;
		frames(1);
		EXPECT_EQ(line->rope_snow_multimesh->get_visible_instance_count(), c.clumps) << c.level;
	}
	sky->snow_amount = 1.0f;
	line->snow_level = 1.0f;
	frames(1);
	const float t = line->time;
	const float phi = line->garment_phases[1];
	EXPECT_NEAR(line->garments[1]->get_rotation().x, 0.0425f * (std::sin(1.15f * t + phi) + 0.3f * std::sin(2.7f * t + 1.7f * phi)), 1e-6f);
	EXPECT_NEAR(line->garments[1]->get_rotation().z, 0.55f * 0.0425f * std::sin(0.87f * t + 1.3f * phi), 1e-6f);

	// Each rope segment spans exactly from one rope point to the next.
	for (int k = 0; k < 10; k++) {
		const Transform3D piece = line->rope_multimesh->get_instance_transform(k);
		const float x0 = 0.3f * static_cast<float>(k) - 1.5f;
		const float x1 = 0.3f * static_cast<float>(k + 1) - 1.5f;
		EXPECT_LT((piece.xform(Vector3(0, -0.5f, 0)) - Vector3(x0, Clothesline::rope_height(x0), 0)).length(), 1e-5f) << k;
		EXPECT_LT((piece.xform(Vector3(0, 0.5f, 0)) - Vector3(x1, Clothesline::rope_height(x1), 0)).length(), 1e-5f) << k;
	}
}

// ---- Fairy ring --------------------------------------------------------------------------------------

namespace {

bool is_hidden(const Ref<MultiMesh> &p_multi, int p_instance) {
	return p_multi->get_instance_transform(p_instance).basis == Basis::from_scale(Vector3());
}

// Whether every piece of mushroom p_index (stem, cap, three spots) is shown.
bool mushroom_shown(const FairyRing *p_ring, int p_index) {
	bool shown = !is_hidden(p_ring->stems, p_index) && !is_hidden(p_ring->caps, p_index);
	for (int k = 0; k < FairyRing::SPOTS_PER_CAP; k++) {
		shown = shown && !is_hidden(p_ring->spots, FairyRing::SPOTS_PER_CAP * p_index + k);
	}
	return shown;
}

// The frames of 1/60 s whose summed frame time first exceeds p_seconds.
int frames_to_exceed(float p_seconds) {
	float sum = 0.0f;
	int n = 0;
	while (sum <= p_seconds) {
		sum += static_cast<float>(1.0 / 60.0);
		n++;
	}
	return n;
}

} // namespace

TEST_F(CampYardPropTest, TheRingLaysEightMushroomsOnTheGroundThroughFourMultimeshes) {
	add_terrain();
	FairyRing *ring = add_prop<FairyRing>(Vector3(3, 2, -2));
	EXPECT_FLOAT_EQ(ring->get_global_position().y, terrain->height_at(3, -2));
	EXPECT_TRUE(ring->is_in_group("interactables"));
	EXPECT_EQ(ring->get_interact_pos(), ring->get_global_position() + Vector3(0, 0.25f, 0));
	const char *layers[] = { "Stems", "Caps", "Spots", "Glows" };
	const int counts[] = { 8, 8, 24, 8 };
	for (int l = 0; l < 4; l++) {
		MultiMeshInstance3D *layer = Object::cast_to<MultiMeshInstance3D>(ring->get_child(l));
		ASSERT_NE(layer, nullptr) << l;
		EXPECT_EQ(layer->get_name(), StringName(layers[l]));
		EXPECT_EQ(layer->get_multimesh()->get_instance_count(), counts[l]) << layers[l];
		EXPECT_EQ(layer->get_cast_shadows_setting() == GeometryInstance3D::SHADOW_CASTING_SETTING_OFF, l == 3) << layers[l];
	}
	// Mushroom 0 on the +x axis at 1.25 m; mushroom 2 on +z at 1.25 + 0.12·sin 4.6, 1.0319 wide.
	const Transform3D stem0 = ring->stems->get_instance_transform(0);
	EXPECT_TRUE(stem0.origin.is_equal_approx(Vector3(1.25f, 0.065f, 0)));
	EXPECT_TRUE(stem0.basis.is_equal_approx(Basis::from_scale(Vector3(0.85f, 1, 0.85f))));
	const Transform3D cap2 = ring->caps->get_instance_transform(2);
	EXPECT_NEAR(cap2.origin.x, 0.0f, 1e-4f);
	EXPECT_NEAR(cap2.origin.y, 0.145f, 1e-6f);
	EXPECT_NEAR(cap2.origin.z, 1.13076f, 1e-4f);
	EXPECT_NEAR(cap2.basis.get_scale().x, 1.03186f, 1e-4f);
	EXPECT_NEAR(cap2.basis.get_scale().y, 0.55f, 1e-6f);
	const Transform3D spot4 = ring->spots->get_instance_transform(4);
	EXPECT_NEAR(spot4.origin.y, 0.165f, 1e-6f);
	for (int i = 0; i < FairyRing::MUSHROOM_COUNT; i++) {
		EXPECT_TRUE(mushroom_shown(ring, i)) << i;
		EXPECT_TRUE(is_hidden(ring->glows, i)) << i;
	}
	CPUParticles3D *spores = Object::cast_to<CPUParticles3D>(ring->get_node_or_null(NodePath("Spores")));
	ASSERT_NE(spores, nullptr);
	EXPECT_EQ(spores->get_amount(), 26);
	EXPECT_DOUBLE_EQ(spores->get_lifetime(), 7.0);
	EXPECT_EQ(spores->get_position(), Vector3(0, 0.16f, 0));
	EXPECT_FALSE(spores->is_emitting());
}

TEST_F(CampYardPropTest, PicksTakeTheLowestMushroomAndEachTwentyFiveSecondTickRestoresOne) {
	add_director();
	FairyRing *ring = add_prop<FairyRing>(Vector3());
	for (int k = 0; k < 3; k++) {
		ring->interact(Vector3());
	}
	EXPECT_EQ(ring->get_picked_count(), 3);
	for (int i = 0; i < FairyRing::MUSHROOM_COUNT; i++) {
		EXPECT_EQ(ring->is_picked(i), i < 3) << i;
		EXPECT_EQ(mushroom_shown(ring, i), i >= 3) << i;
	}
	const int tick = frames_to_exceed(FairyRing::REGROW_SECONDS);
	for (int back = 0; back < 3; back++) {
		frames(tick - 1);
		EXPECT_TRUE(ring->is_picked(back)) << "tick " << back;
		frames(1);
		for (int i = 0; i < 3; i++) {
			EXPECT_EQ(ring->is_picked(i), i > back) << "tick " << back << " mushroom " << i;
			EXPECT_EQ(mushroom_shown(ring, i), i <= back) << "tick " << back << " mushroom " << i;
		}
	}
	EXPECT_EQ(ring->get_picked_count(), 3);
}

TEST_F(CampYardPropTest, WithAllEightPickedAPressChangesNothingButStillShowsTheHint) {
	add_director();
	FairyRing *ring = add_prop<FairyRing>(Vector3());
	for (int k = 0; k < FairyRing::MUSHROOM_COUNT; k++) {
		ring->interact(Vector3());
	}
	ASSERT_EQ(ring->get_picked_count(), 8);
	const size_t before = hint_count();
	ring->call("interact", Vector3());
	EXPECT_EQ(ring->get_picked_count(), 8);
	for (int i = 0; i < FairyRing::MUSHROOM_COUNT; i++) {
		EXPECT_TRUE(ring->is_picked(i)) << i;
	}
	ASSERT_EQ(hint_count(), before + 1);
	EXPECT_EQ(last_hint(), String::utf8("采了一朵小蘑菇 · 过一会儿还会冒出来"));
	EXPECT_FLOAT_EQ(last_seconds(), 2.8f);
}

TEST_F(CampYardPropTest, StandingMushroomsGlowOnlyAtNightAndSporesRiseJustAfterDawn) {
	add_sky();
	FairyRing *ring = add_prop<FairyRing>(Vector3());
	ring->interact(Vector3());
	ring->interact(Vector3());
	const struct {
		float t;
		int glowing;
		bool spores;
	} cases[] = {
		{ 0.0f, 6, false },
		{ 0.2110f, 6, false },
		{ 0.2115f, 6, true },
		{ 0.2399f, 6, true },
		{ 0.24f, 0, true },
		{ 0.3285f, 0, true },
		{ 0.3290f, 0, false },
		{ 0.5f, 0, false },
		{ 0.76f, 0, false },
		{ 0.7601f, 6, false },
		{ 0.95f, 6, false },
	};
	CPUParticles3D *spores = Object::cast_to<CPUParticles3D>(ring->get_node_or_null(NodePath("Spores")));
	ASSERT_NE(spores, nullptr);
	for (const auto &c : cases) {
		sky->time_of_day = c.t;
		frames(1);
		EXPECT_EQ(ring->get_glow_visible(), c.glowing) << c.t;
		EXPECT_EQ(ring->get_spores_on(), c.spores) << c.t;
		EXPECT_EQ(spores->is_emitting(), c.spores) << c.t;
		for (int i = 0; i < FairyRing::MUSHROOM_COUNT; i++) {
			EXPECT_EQ(is_hidden(ring->glows, i), c.glowing == 0 || i < 2) << c.t << " mushroom " << i;
		}
	}
	// A glow pulses between 0.5 and 1 of its size, flattened to 0.6 in height, above its cap.
	sky->time_of_day = 0.9f;
	frames(1);
	const Transform3D glow = ring->glows->get_instance_transform(5);
	const float s = glow.basis.get_scale().y / 0.6f;
	EXPECT_GE(s, 0.5f);
	EXPECT_LE(s, 1.0f);
	EXPECT_NEAR(glow.origin.y, 0.17f, 1e-6f);
}

TEST_F(CampYardPropTest, WithoutASkyTheRingNeverGlowsButPicksAndRegrows) {
	FairyRing *ring = add_prop<FairyRing>(Vector3());
	ring->interact(Vector3());
	const int tick = frames_to_exceed(FairyRing::REGROW_SECONDS);
	frames(tick - 1);
	EXPECT_TRUE(ring->is_picked(0));
	EXPECT_EQ(ring->get_glow_visible(), 0);
	EXPECT_FALSE(ring->get_spores_on());
	frames(1);
	EXPECT_FALSE(ring->is_picked(0));
	EXPECT_TRUE(mushroom_shown(ring, 0));
	for (int i = 0; i < FairyRing::MUSHROOM_COUNT; i++) {
		EXPECT_TRUE(is_hidden(ring->glows, i)) << i;
	}
}

// ---- ChickenCoop -------------------------------------------------------------------------------------

TEST_F(CampYardPropTest, ATakenEggIsBackInTheFirstFrameAfterEighteenSeconds) {
	add_director();
	add_terrain();
	ChickenCoop *coop = add_prop<ChickenCoop>(Vector3(30, 3, 4.5f));
	EXPECT_FLOAT_EQ(coop->get_global_position().y, terrain->height_at(30, 4.5f));
	EXPECT_EQ(coop->get_interact_pos(), coop->get_global_position() + Vector3(0.6f, 0.6f, 0.8f));
	EXPECT_EQ(int(coop->call("get_chicken_count")), 3);
	frames(1);
	for (int egg = 1; egg <= 2; egg++) {
		coop->call("interact", Vector3());
		EXPECT_EQ(int(coop->call("get_egg_count")), egg);
		EXPECT_FALSE(coop->egg_node->is_visible());
		EXPECT_TRUE(coop->cluck_voice->is_playing());
		EXPECT_FLOAT_EQ(coop->cluck_voice->get_pitch_scale(), 1.06f);
		coop->call("interact", Vector3());
		EXPECT_EQ(coop->get_egg_count(), egg);
		frames(1080);
		EXPECT_FALSE(bool(coop->call("get_egg_ready")));
		frames(1);
		EXPECT_TRUE(coop->get_egg_ready());
		EXPECT_TRUE(coop->egg_node->is_visible());
	}
}

TEST_F(CampYardPropTest, TheAmbientCluckComesEverySixSecondsAndChangesWithEachEgg) {
	ChickenCoop *coop = add_prop<ChickenCoop>(Vector3());
	frames(359);
	EXPECT_FALSE(coop->cluck_voice->is_playing());
	frames(1);
	EXPECT_TRUE(coop->cluck_voice->is_playing());
	EXPECT_FLOAT_EQ(coop->cluck_voice->get_pitch_scale(), 0.94f);
	EXPECT_NEAR(coop->next_cluck - coop->time, 6.007f, 1e-5f);
	coop->interact(Vector3());
	frames(400);
	EXPECT_NEAR(coop->next_cluck - coop->time, 6.138f - 40.0f / 60.0f, 2.0f / 60.0f);
	EXPECT_FLOAT_EQ(coop->cluck_voice->get_pitch_scale(), 0.98f);
	// At the next cluck after one egg the gap is 6.138 s exactly.
	const float due = coop->next_cluck;
	int wait = 0;
	while (coop->next_cluck == due && wait++ < 600) {
		frames(1);
	}
	EXPECT_NEAR(coop->next_cluck - coop->time, 6.138f, 1e-4f);
	EXPECT_FLOAT_EQ(coop->cluck_voice->get_pitch_scale(), 0.98f);

	const Ref<AudioStreamWAV> cluck = ChickenCoop::make_cluck_sound();
	EXPECT_EQ(clip_length(cluck), 6615);
	EXPECT_EQ(cluck->get_data(), coop->cluck_sound->get_data());
	EXPECT_LE(peak_of(cluck), 28000);
	EXPECT_GT(peak_of(cluck), 5000);
}

TEST_F(CampYardPropTest, AHenFleesFromAPlayerWithinReachForTwoSecondsAndThenWanders) {
	ChickenCoop *coop = add_prop<ChickenCoop>(Vector3(5, 0, 5));
	frames(1);
	Node3D *walker = memnew(Node3D);
	walker->set_name("Player");
	scene_root()->add_child(walker);
	const Vector3 start = coop->chickens[0].position;
	// Standing 1.7 m toward −x of hen 0: it turns straight away, toward +x.
	walker->set_position(Vector3(5, 0, 5) + start - Vector3(1.7f, 0, 0));
	frames(1);
	const ChickenState &hen = coop->chickens[0];
	EXPECT_EQ(hen.state, ChickenCoop::FLEE);
	EXPECT_NEAR(hen.heading, 1.5708f, 1e-4f);
	EXPECT_GE(coop->get_scared_count(), 1);
	walker->set_position(Vector3(500, 0, 500));
	int flight = 1;
	bool flapped = false;
	while (hen.flee_timer > 0.0f && flight < 300) {
		frames(1);
		flight++;
		flapped = flapped || std::fabs(hen.wing_left->get_rotation().z) > 0.2f;
	}
	EXPECT_NEAR(flight / 60.0f, 2.2f, 1.5f / 60.0f);
	EXPECT_TRUE(flapped);
	EXPECT_EQ(hen.state, ChickenCoop::WANDER);
	EXPECT_FLOAT_EQ(hen.state_timer, 1.5f);
	EXPECT_EQ(hen.wing_left->get_rotation().z, 0.0f);
	const Vector3 moved = hen.position - start;
	// 2.2 s at 1.7 m/s in a straight line; the last frame already walks and turns toward home.
	EXPECT_NEAR(moved.x, 3.74f, 0.04f);
	EXPECT_NEAR(moved.z, 0.0f, 0.002f);
	EXPECT_EQ(coop->get_scared_count(), 0);
	EXPECT_EQ(hen.node->get_position(), hen.position);
}

TEST_F(CampYardPropTest, AHenFarFromHomeTurnsBackAtTwoRadiansASecond) {
	ChickenCoop *coop = add_prop<ChickenCoop>(Vector3());
	frames(1);
	ChickenState &hen = coop->chickens[1];
	hen.position = ChickenCoop::home_of(1) + Vector3(0, 0, 6);
	hen.heading = 0.0f;
	hen.state = ChickenCoop::WANDER;
	hen.state_timer = 10.0f;
	float previous = hen.heading;
	for (int k = 0; k < 30; k++) {
		frames(1);
		EXPECT_NEAR(std::fabs(hen.heading - previous), 2.0f / 60.0f, 1e-4f) << k;
		previous = hen.heading;
	}
	// Turning through the short way round toward home, straight behind it at −z.
	EXPECT_NEAR(std::fabs(hen.heading), 1.0f, 1e-3f);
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
