/*
 * Builds a checkers table, checks where its squares and pieces are drawn, then presses it and
 * follows the pieces. A piece's place is held twice: in piece_pos and as an instance transform in
 * the red or black multimesh. The tests compare both, since updating one alone would leave the
 * drawn board out of step. Pieces 0 to 5 are red and 6 to 11 black, each drawn by instance piece %
 * 6 of its colour.
 */
#include "props/checkers_table.h"
#include "wildlife_test_support.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>

using namespace godot;

class CheckersTableTest : public WildlifeTest {
protected:
	CheckersTable *table = nullptr;

	CheckersTable *add_table(const Vector3 &p_position) {
		table = memnew(CheckersTable);
		table->set_name("CheckersTable");
		table->set_position(p_position);
		scene_root()->add_child(table);
		return table;
	}
	// Gives a null reference when the node is missing or of another type, so callers have to check
	// the result before they use its mesh.
	Ref<MultiMesh> shown(const char *p_name) const {
		MultiMeshInstance3D *node = Object::cast_to<MultiMeshInstance3D>(table->get_node_or_null(NodePath(p_name)));
		return node ? node->get_multimesh() : Ref<MultiMesh>();
	}
	// Needs a multimesh that has a mesh. Without a material it returns opaque black, which matches
	// none of the expected colours, so the comparison fails.
	static Color albedo_of(const Ref<MultiMesh> &p_multimesh) {
		const Ref<StandardMaterial3D> material = p_multimesh->get_mesh()->surface_get_material(0);
		return material.is_valid() ? material->get_albedo() : Color();
	}
	// Where instance p_instance of p_multimesh stands.
	static Vector3 at(const Ref<MultiMesh> &p_multimesh, int p_instance) { return p_multimesh->get_instance_transform(p_instance).origin; }
};

TEST_F(CheckersTableTest, TheBoardHasThirtyTwoSquaresOfEachColourAndEachPieceColourItsOwnMaterial) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	add_table(Vector3(9, 3, -20));
	EXPECT_FLOAT_EQ(table->get_global_position().y, terrain->height_at(9, -20));
	EXPECT_TRUE(table->get_interact_pos().is_equal_approx(table->get_global_position() + Vector3(0, 0.62f, 0)));
	EXPECT_TRUE(table->is_in_group("interactables"));
	EXPECT_FALSE(table->is_processing());

	const Ref<MultiMesh> dark = shown("DarkSquares");
	const Ref<MultiMesh> light = shown("LightSquares");
	ASSERT_TRUE(dark.is_valid() && light.is_valid());
	EXPECT_EQ(dark->get_instance_count(), 32);
	EXPECT_EQ(light->get_instance_count(), 32);
	// The squares are 0.07 m wide and centred on the table, so the first lies at −3.5 · 0.07 =
	// −0.245. Instances run along z before x, which puts light square 0 one step along z, at
	// −0.175.
	EXPECT_TRUE(at(dark, 0).is_equal_approx(Vector3(-0.245f, 0.535f, -0.245f)));
	EXPECT_TRUE(at(light, 0).is_equal_approx(Vector3(-0.245f, 0.535f, -0.175f)));
	EXPECT_TRUE(at(dark, 31).is_equal_approx(Vector3(0.245f, 0.535f, 0.245f)));
	EXPECT_TRUE(at(light, 31).is_equal_approx(Vector3(0.245f, 0.535f, 0.175f)));
	EXPECT_TRUE(albedo_of(dark).is_equal_approx(Color(0.26f, 0.22f, 0.18f)));
	EXPECT_TRUE(albedo_of(light).is_equal_approx(Color(0.90f, 0.86f, 0.76f)));

	ASSERT_EQ(shown("RedPieces"), table->red_pieces);
	ASSERT_EQ(shown("BlackPieces"), table->black_pieces);
	EXPECT_EQ(table->red_pieces->get_instance_count(), 6);
	EXPECT_EQ(table->black_pieces->get_instance_count(), 6);
	EXPECT_TRUE(albedo_of(table->red_pieces).is_equal_approx(Color(0.78f, 0.24f, 0.20f)));
	EXPECT_TRUE(albedo_of(table->black_pieces).is_equal_approx(Color(0.20f, 0.20f, 0.22f)));
	// Two separate materials, so tinting one colour can't change the other.
	EXPECT_NE(table->red_pieces->get_mesh()->surface_get_material(0), table->black_pieces->get_mesh()->surface_get_material(0));

	// Red fills the near corners, black mirrors it across the board's middle.
	const struct {
		int piece;
		Vector3 start;
	} starts[] = {
		{ 0, Vector3(-0.21f, 0.56f, -0.21f) },
		{ 3, Vector3(0.21f, 0.56f, -0.21f) },
		{ 5, Vector3(-0.07f, 0.56f, -0.07f) },
		{ 6, Vector3(-0.21f, 0.56f, 0.21f) },
		{ 11, Vector3(-0.07f, 0.56f, 0.07f) },
	};
	// Pieces stand four to a row, 0.14 m apart, from −0.21. Piece 5 is in the second column of the
	// second row: −0.21 + 0.14 = −0.07 for both x and z. Black 11 has the same x and the opposite
	// z.
	for (const auto &s : starts) {
		EXPECT_TRUE(table->piece_pos[s.piece].is_equal_approx(s.start)) << s.piece;
		const Ref<MultiMesh> &pieces = s.piece < 6 ? table->red_pieces : table->black_pieces;
		const Transform3D placed = pieces->get_instance_transform(s.piece % 6);
		EXPECT_TRUE(placed.origin.is_equal_approx(s.start)) << s.piece;
		EXPECT_TRUE(placed.basis.get_scale().is_equal_approx(Vector3(0.03f, 0.018f, 0.03f))) << s.piece;
	}
}

TEST_F(CheckersTableTest, EachPressMovesTheNextPieceOfTheCycle) {
	add_director();
	add_table(Vector3());
	// The order is (5 · press + 3) % 12: press 1 gives 8, and press 2 gives 13 % 12 = 1. As 5 and
	// 12 share no factor, twelve presses reach each piece once.
	const int order[12] = { 8, 1, 6, 11, 4, 9, 2, 7, 0, 5, 10, 3 };
	for (int press = 1; press <= 24; press++) {
		EXPECT_EQ(CheckersTable::piece_for_move(press), order[(press - 1) % 12]) << press;
	}

	const struct {
		int press;
		int piece;
		Vector3 after;
	} moves[] = {
		{ 1, 8, Vector3(0.07f, 0.56f, 0.28f) },
		{ 2, 1, Vector3(-0.07f, 0.56f, -0.28f) },
		{ 3, 6, Vector3(-0.17f, 0.56f, 0.28f) },
		{ 4, 11, Vector3(-0.07f, 0.56f, 0.00f) },
		{ 12, 3, Vector3(0.25f, 0.56f, -0.28f) },
		{ 13, 8, Vector3(0.07f, 0.56f, 0.35f) },
	};
	int pressed = 0;
	for (const auto &m : moves) {
		// The count carries over from row to row, so the presses in between are made too, and the
		// rows must stand in rising order of press.
		while (pressed < m.press) {
			table->call("interact", Vector3());
			pressed++;
		}
		// Press 3 takes piece 6 from (−0.21, 0.21) to (−0.17, 0.28) in x and z, a shift of 0.04
		// and 0.07; press 4 takes piece 11 by −0.07 in z alone.
		EXPECT_TRUE(table->piece_pos[m.piece].is_equal_approx(m.after)) << m.press;
		const Ref<MultiMesh> &pieces = m.piece < 6 ? table->red_pieces : table->black_pieces;
		EXPECT_TRUE(pieces->get_instance_transform(m.piece % 6).origin.is_equal_approx(m.after)) << m.press;
		// A move rewrites the whole transform, so it must put the piece's scale back in as well.
		EXPECT_TRUE(pieces->get_instance_transform(m.piece % 6).basis.get_scale().is_equal_approx(Vector3(0.03f, 0.018f, 0.03f)));
	}
	EXPECT_EQ(int(table->call("get_moves")), 13);
	EXPECT_EQ(int(table->call("get_piece_count")), 12);
	ASSERT_EQ(director->hints.size(), 13u);
	EXPECT_EQ(director->hints.back().first, String::utf8("棋子挪了一步 · 你想接着下吗"));
	EXPECT_FLOAT_EQ(director->hints.back().second, 2.4f);

	// Nothing holds a piece at the table's edge: red 1 walks off it on its third visit.
	while (pressed < 26) {
		table->interact(Vector3());
		pressed++;
	}
	// Its visits are presses 2, 14 and 26, at 0.07 m each: z goes from −0.21 to −0.28, −0.35 and
	// −0.42.
	EXPECT_LT(table->piece_pos[1].z, -0.35f);
}
