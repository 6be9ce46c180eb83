#pragma once

#include "interactables/interactable.h"

#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

// A checkers board on a small table; each press moves one piece.
class CheckersTable : public Interactable {
	GDCLASS(CheckersTable, Interactable)

public:
	static constexpr int PIECE_COUNT = 12;

	Ref<MultiMesh> red_pieces;
	Ref<MultiMesh> black_pieces;
	// In the table's frame: pieces 0 … 5 are red (instance = index), 6 … 11 black (instance = index − 6).
	Vector3 piece_pos[PIECE_COUNT];
	int moves = 0;

protected:
	static void _bind_methods();

public:
	int get_piece_count() const;
	int get_moves() const;
};

} // namespace godot
