// The dog, the oven, the washing line, the coop, the fairy ring, the guitar and the bookshelf, each run
// frame by frame at a fixed 1/60 s beside a sky the test sets, a player and a director that records
// every hint.

#include "props/bookshelf.h"
#include "props/camp_guitar.h"
#include "props/prop_fixture.h"
#include "props/scene_reach.h"

#include <godot_cpp/classes/audio_stream_player.hpp>
#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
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

// ---- The main scene ----------------------------------------------------------------------------------

TEST_F(CampYardPropTest, TheMainSceneSetsTheCampPropsOnTheGroundAndTheShelfOnTheCabinFloor) {
	add_terrain();
	for (const char *name : { "CampGuitar" }) {
		const ScenePlacement placed = main_scene_placement<Interactable>(name);
		ASSERT_TRUE(placed.found) << name;
		EXPECT_NEAR(placed.position.y, terrain->height_at(placed.position.x, placed.position.z), 0.005f) << name;
		EXPECT_GT(placed.position.y, terrain->water_level + 0.25f) << name;
		EXPECT_GT(Vector2(placed.position.x, placed.position.z).distance_to(Vector2(0, -28)), 5.0f) << name;
		EXPECT_EQ(usables_too_close(name), std::vector<std::string>()) << name;
	}
	// The cabin floor lies 0.02 m above the homestead's origin at (12, 0.35, 8). The shelf's back is to the
	// left wall (inner face at x 7.8), its open front toward the room, its 1.66 m between the window
	// (z up to 8.97) and the front wall (z 11.6).
	const ScenePlacement shelf = main_scene_placement<Bookshelf>("Bookshelf");
	ASSERT_TRUE(shelf.found);
	EXPECT_NEAR(shelf.position.y, 0.37f, 1e-4f);
	EXPECT_NEAR(shelf.rotation.y, 1.5708f, 1e-3f);
	EXPECT_GT(shelf.position.x - 0.17f, 7.8f);
	EXPECT_LT(shelf.position.x - 0.17f, 7.85f);
	EXPECT_GT(shelf.position.z - 0.83f, 8.97f);
	EXPECT_LT(shelf.position.z + 0.83f, 11.6f);
}
