/*
 * Builds the table, its 64 squares and both sets of pieces once at READY, then changes only when
 * the player presses. The array piece_pos holds where each piece stands; build() fills it and
 * interact() shifts one entry at a time. A changed entry shows only after place_piece() has copied
 * it into the red or black multimesh. The press counter alone picks the piece, so the same number
 * of presses leads to the same layout.
 */
#include "props/checkers_table.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

namespace {

const Color TABLE_LEG(0.46f, 0.32f, 0.19f);
const Vector3 PIECE_SCALE(0.03f, 0.018f, 0.03f);

Ref<StandardMaterial3D> plain_material(const Color &p_albedo) {
	Ref<StandardMaterial3D> material;
	material.instantiate();
	material->set_albedo(p_albedo);
	return material;
}

Ref<MultiMesh> make_instances(const Ref<Mesh> &p_mesh, int p_count) {
	Ref<MultiMesh> multimesh;
	multimesh.instantiate();
	// The format is set before the count because Godot lets it change only while the multimesh has
	// no instances.
	multimesh->set_transform_format(MultiMesh::TRANSFORM_3D);
	multimesh->set_mesh(p_mesh);
	multimesh->set_instance_count(p_count);
	return multimesh;
}

void add_instances_node(Node *p_parent, const char *p_name, const Ref<MultiMesh> &p_multimesh) {
	MultiMeshInstance3D *shown = memnew(MultiMeshInstance3D);
	shown->set_name(p_name);
	shown->set_multimesh(p_multimesh);
	p_parent->add_child(shown);
}

// The mesh is about one unit in size and place_piece() shrinks it with PIECE_SCALE, so a transform
// without that scale would show a piece larger than the table.
Ref<CylinderMesh> checkers_table_make_piece_mesh(const Color &p_albedo) {
	const Ref<CylinderMesh> mesh = make_cylinder_mesh(1.0f, 1.05f, 1.0f, 8, 1);
	mesh->set_material(plain_material(p_albedo));
	return mesh;
}

} // namespace

void CheckersTable::_bind_methods() {
	bind_interactable_operations<CheckersTable>();
	ClassDB::bind_method(D_METHOD("get_piece_count"), &CheckersTable::get_piece_count);
	ClassDB::bind_method(D_METHOD("get_moves"), &CheckersTable::get_moves);
}

// Since 5 and 12 share no factor, twelve presses in a row reach twelve different pieces, except
// across a wrap. Counts 1, 2, 3 and 4 give pieces 8, 1, 6 and 11.
int CheckersTable::piece_for_move(int p_moves) {
	// Taken in unsigned arithmetic so an endless session wraps instead of overflowing.
	const unsigned k = (5u * static_cast<unsigned>(p_moves) + 3u) % static_cast<unsigned>(PIECE_COUNT);
	return static_cast<int>(k);
}

String CheckersTable::get_prompt() const {
	return String::utf8("按 E 随手走一步棋");
}

Vector3 CheckersTable::get_interact_pos() const {
	return get_global_position() + Vector3(0, 0.62f, 0);
}

int CheckersTable::get_piece_count() const {
	return PIECE_COUNT;
}

int CheckersTable::get_moves() const {
	return moves;
}

void CheckersTable::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			add_to_group("interactables");
			build();
		} break;
		default:
			break;
	}
}

void CheckersTable::build() {
	const Ref<Shader> shader = load_toon_shader();
	snap_to_ground(this, Lookup::FROM_ROOT);

	add_toon_box(this, shader, Vector3(0.9f, 0.06f, 0.7f), Vector3(0, 0.5f, 0), Color(0.56f, 0.40f, 0.24f));
	for (const Vector3 &leg : { Vector3(-0.36f, 0.25f, -0.26f), Vector3(0.36f, 0.25f, -0.26f), Vector3(-0.36f, 0.25f, 0.26f), Vector3(0.36f, 0.25f, 0.26f) }) {
		add_toon_box(this, shader, Vector3(0.06f, 0.5f, 0.06f), leg, TABLE_LEG);
	}

	const Ref<BoxMesh> dark_square = make_box_mesh(Vector3(0.062f, 0.01f, 0.062f));
	dark_square->set_material(plain_material(Color(0.26f, 0.22f, 0.18f)));
	const Ref<BoxMesh> light_square = make_box_mesh(Vector3(0.062f, 0.01f, 0.062f));
	light_square->set_material(plain_material(Color(0.90f, 0.86f, 0.76f)));
	const Ref<MultiMesh> dark = make_instances(dark_square, SQUARES_PER_COLOUR);
	const Ref<MultiMesh> light = make_instances(light_square, SQUARES_PER_COLOUR);
	int dark_next = 0;
	int light_next = 0;
	for (int a = 0; a < 8; a++) {
		for (int b = 0; b < 8; b++) {
			// Centres run from -0.245 to 0.245 on both axes, which keeps the board in the middle
			// of the table. The table top ends at 0.53, so a square 0.01 thick rests on it when
			// centred at 0.535.
			const Transform3D square(Basis(), Vector3(static_cast<float>(a) * SQUARE - 0.245f, 0.535f, static_cast<float>(b) * SQUARE - 0.245f));
			// Even and odd sums split the 64 squares into 32 and 32, exactly the
			// SQUARES_PER_COLOUR instances reserved for each multimesh.
			if ((a + b) % 2 == 0) {
				dark->set_instance_transform(dark_next++, square);
			} else {
				light->set_instance_transform(light_next++, square);
			}
		}
	}
	add_instances_node(this, "DarkSquares", dark);
	add_instances_node(this, "LightSquares", light);

	// Each colour has its own mesh and material: pieces sharing one material would all take the last colour set.
	red_pieces = make_instances(checkers_table_make_piece_mesh(Color(0.78f, 0.24f, 0.20f)), 6);
	black_pieces = make_instances(checkers_table_make_piece_mesh(Color(0.20f, 0.20f, 0.22f)), 6);
	for (int i = 0; i < 6; i++) {
		// Four pieces fill the first row and two the second, with black mirrored across the
		// middle. For i = 5 the column is -0.07 and the row 0.14, so red piece 5 stands at z -0.07
		// and black piece 11 at z 0.07.
		const float column = static_cast<float>(i % 4) * 0.14f - 0.21f;
		const float row = static_cast<float>(i / 4) * 0.14f;
		piece_pos[i] = Vector3(column, 0.56f, row - 0.21f);
		piece_pos[6 + i] = Vector3(column, 0.56f, 0.21f - row);
	}
	for (int k = 0; k < PIECE_COUNT; k++) {
		place_piece(k);
	}
	add_instances_node(this, "RedPieces", red_pieces);
	add_instances_node(this, "BlackPieces", black_pieces);
}

void CheckersTable::place_piece(int p_index) {
	const Ref<MultiMesh> &pieces = p_index < 6 ? red_pieces : black_pieces;
	// Both multimeshes are null until build() has made them.
	if (pieces.is_valid()) {
		pieces->set_instance_transform(p_index < 6 ? p_index : p_index - 6, Transform3D(Basis::from_scale(PIECE_SCALE), piece_pos[p_index]));
	}
}

void CheckersTable::interact(const Vector3 &p_player_pos) {
	(void)p_player_pos;
	moves++;
	const int k = piece_for_move(moves);
	// Even pieces step towards +z and odd ones towards -z. The first press picks piece 8, which
	// goes from z 0.21 to 0.28 and keeps its x, as 8 is not a multiple of 3.
	piece_pos[k].z += k % 2 == 0 ? SQUARE : -SQUARE;
	if (k % 3 == 0) {
		piece_pos[k].x += 0.04f;
	}
	place_piece(k);
	flash_hint(this, String::utf8("棋子挪了一步 · 你想接着下吗"), 2.4f, Lookup::FROM_ROOT);
}

} // namespace godot
