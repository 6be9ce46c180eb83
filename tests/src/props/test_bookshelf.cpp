/*
 * Reads a shelf prop through repeated interactions, then compares two separately built shelves
 * piece by piece. The first test adds the director before it interacts, because the hints it
 * checks are recorded there. The second flattens each shelf into a list of boxes, compares the
 * lists exactly, and walks one in build order to tell books from spine bands.
 */
#include "props/bookshelf.h"
#include "props/camp_yard_fixture.h"
#include "props/scene_reach.h"

#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/variant/utility_functions.hpp>

#include <cmath>
#include <vector>

using namespace godot;

namespace {

// The box pieces directly under p_node, in build order: size, position, rotation and colour.
struct Piece {
	Vector3 size;
	Vector3 position;
	Vector3 rotation;
	Color color;
	// Floats are compared exactly, so two layouts match only if they are bit for bit the same.
	bool operator==(const Piece &p_other) const { return size == p_other.size && position == p_other.position && rotation == p_other.rotation && color == p_other.color; }
};

// Looks only at direct children and skips those without a BoxMesh. A box without a ShaderMaterial
// gets the default Color.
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

} // namespace

// ---- Bookshelf ---------------------------------------------------------------------------------------

TEST_F(CampYardPropTest, TheBookshelfCyclesItsSixQuotesWithAStepOfPitchPerRead) {
	add_director();
	// With this quarter turn, an offset of 0.25 along the shelf's own z would end at x 1.25; the
	// check below wants z 2.25.
	Bookshelf *shelf = add_prop<Bookshelf>("Bookshelf", Vector3(1, 0.37f, 2), Vector3(0, 1.5708f, 0));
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
	// Quotes wrap after six reads but pitches after four, so quote 0 comes first at 0.99 and
	// again, on the seventh read, at 1.05.
	const Read reads[] = { { 0, 0.99f }, { 1, 1.02f }, { 2, 1.05f }, { 3, 0.96f }, { 4, 0.99f }, { 5, 1.02f }, { 0, 1.05f } };
	for (const Read &r : reads) {
		shelf->call("interact", Vector3());
		EXPECT_EQ(last_hint(), String::utf8(Bookshelf::QUOTES[r.quote])) << r.quote;
		EXPECT_FLOAT_EQ(last_seconds(), 4.2f);
		EXPECT_FLOAT_EQ(shelf->page_voice->get_pitch_scale(), r.pitch) << r.quote;
		EXPECT_TRUE(shelf->page_voice->is_playing());
		EXPECT_EQ(shelf->get_last_index(), r.quote);
	}
	// The loop compares against the class's own table; this literal pins the text itself.
	EXPECT_EQ(director->hints.back().first, String::utf8("「雨落在屋檐上，像有人在很远的地方翻书。」"));
	EXPECT_EQ(int(shelf->call("get_read_count")), 7);
	EXPECT_EQ(int(shelf->call("get_last_index")), 0);
}

TEST_F(CampYardPropTest, TheBookshelfLaysOutTheSameTwentySevenBooksOnEveryRun) {
	Bookshelf *first = add_prop<Bookshelf>("Bookshelf", Vector3());
	// Reseeding the global generator between the builds would make the second layout differ if it
	// drew from that generator.
	UtilityFunctions::randomize();
	Bookshelf *second = add_prop<Bookshelf>("Bookshelf", Vector3(4, 0, 0));
	const std::vector<Piece> pieces = box_pieces(first);
	EXPECT_EQ(pieces, box_pieces(second));

	// The case's seven boards, then the books (0.2 m deep) with their spine bands.
	int books = 0;
	int bands = 0;
	float row_end = -1.0f;
	for (size_t i = 7; i < pieces.size(); i++) {
		const Piece &p = pieces[i];
		// The exact depth is the only mark of a book; a box of any other depth counts as a band.
		if (p.size.z == 0.2f) {
			books++;
			EXPECT_GE(p.size.x, 0.035f);
			EXPECT_LT(p.size.x, 0.065f);
			EXPECT_GE(p.size.y, 0.26f);
			EXPECT_LT(p.size.y, 0.38f);
			EXPECT_LE(std::fabs(p.rotation.z), 0.1f);
			row_end = p.position.x + p.size.x / 2.0f;
			// Books 9, 18 and 27 end a row. The end is taken from the untilted width.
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
	EXPECT_LE(clip_peak(page), 26000);
	EXPECT_GT(clip_peak(page), 1000);
	// A clip made after the reseed must still have the same bytes.
	EXPECT_EQ(page->get_data(), Bookshelf::make_page_sound()->get_data());
	EXPECT_EQ(first->page_voice->get_volume_db(), -13.0f);
	EXPECT_TRUE(first->dust_motes->is_emitting());
}
