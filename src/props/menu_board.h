#pragma once

#include "interactables/interactable.h"
#include "kit/node_ref.h"

#include <godot_cpp/classes/label3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

class SkyCycle;

// The bakery's chalkboard on its A-frame. Its two-line note follows the weather and the hour; E reads
// it out as a hint.
class MenuBoard : public Interactable {
	GDCLASS(MenuBoard, Interactable)

public:
	Label3D *chalk_text = nullptr;
	MeshInstance3D *snow_cap = nullptr;
	NodeRef<SkyCycle> sky;
	float sway_time = 0.0f;
	int reads = 0;
	String note;

	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override { return 2.0f; }
	bool requires_line_of_sight() const override { return false; }
	void interact(const Vector3 &p_player_pos) override;

	int get_reads() const { return reads; }
	String get_note() const { return note; }

	// The note the board shows under p_sky (null: no sky yet).
	static String note_for(const SkyCycle *p_sky);

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
	void process_frame(float p_delta);
	void choose_note();
};

} // namespace godot
