#pragma once

#include "interactables/interactable.h"
#include "kit/node_ref.h"

#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

class SkyCycle;

// A stone pillar with a dial plate whose shadow strip follows the game's time of day. Reading it tells
// the hour it shows, or that it is too dark to tell.
class Sundial : public Interactable {
	GDCLASS(Sundial, Interactable)

public:
	// "Shadow": the pivot the strip hangs from, turned and stretched every frame.
	Node3D *shadow = nullptr;
	MeshInstance3D *snow_cap = nullptr;
	NodeRef<SkyCycle> sky;
	// The sky's time of day as last read; 0 (night) until a sky is found.
	float dial_time = 0.0f;
	int reads = 0;

	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override { return 2.2f; }
	bool requires_line_of_sight() const override { return false; }
	void interact(const Vector3 &p_player_pos) override;

	float get_hour() const { return 24.0f * dial_time; }
	bool is_daytime() const { return dial_time > 0.24f && dial_time < 0.76f; }
	int get_reads() const { return reads; }

	// The line a reading shows at day fraction p_time.
	static String reading_text(float p_time);

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
	void process_frame();
};

} // namespace godot
