#include "props/checkers_table.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

int CheckersTable::get_piece_count() const {
	return PIECE_COUNT;
}

int CheckersTable::get_moves() const {
	return moves;
}

void CheckersTable::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_piece_count"), &CheckersTable::get_piece_count);
	ClassDB::bind_method(D_METHOD("get_moves"), &CheckersTable::get_moves);
}

} // namespace godot
