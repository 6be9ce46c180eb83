#pragma once

#include "interactables/interactable.h"

#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

// A little cairn of flat stones, six shown and two more waiting on top. Each use shows the next stone,
// which rocks on its perch for a moment; once all eight stand the cairn is full.
class StoneCairn : public Interactable {
	GDCLASS(StoneCairn, Interactable)

public:
	static constexpr int STONE_SLOTS = 8;
	static constexpr int START_STONES = 6;
	static constexpr float WOBBLE_TIME = 1.6f;

	// Bottom (0) to top (7).
	MeshInstance3D *stones[STONE_SLOTS] = {};
	// Only this stone is rocked; one that stops being it keeps its last angle.
	MeshInstance3D *wobble_stone = nullptr;
	float wobble_time = 0.0f;
	int stone_count = START_STONES;
	int additions = 0;

	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override { return 2.0f; }
	bool requires_line_of_sight() const override { return false; }
	void interact(const Vector3 &p_player_pos) override;

	int get_stone_count() const { return stone_count; }
	int get_additions() const { return additions; }

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
	void process_frame(float p_delta);
};

} // namespace godot
