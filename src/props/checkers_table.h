#pragma once

#include "interactables/interactable.h"

#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

// A checkers board on a small table; each press moves one piece. No rules, no opponent: the pieces are
// visited in a fixed order and keep walking their own way.
class CheckersTable : public Interactable {
	GDCLASS(CheckersTable, Interactable)

public:
	static constexpr int PIECE_COUNT = 12;
	static constexpr int SQUARES_PER_COLOUR = 32;
	static constexpr float SQUARE = 0.07f;

	Ref<MultiMesh> red_pieces;
	Ref<MultiMesh> black_pieces;
	// In the table's frame: pieces 0 … 5 are red (instance = index), 6 … 11 black (instance = index − 6).
	Vector3 piece_pos[PIECE_COUNT];
	int moves = 0;

	// The piece a press moves once moves has been counted up to p_moves.
	static int piece_for_move(int p_moves);

	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override { return 2.2f; }
	bool requires_line_of_sight() const override { return false; }
	void interact(const Vector3 &p_player_pos) override;

	int get_piece_count() const;
	int get_moves() const;

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
	void place_piece(int p_index);
};

} // namespace godot
