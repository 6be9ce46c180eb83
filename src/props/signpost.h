#pragma once

#include "interactables/interactable.h"

#include <godot_cpp/classes/label3d.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

// A signpost by the path; reading it shows the way to the cabin, the lake, the woods and the old dock.
// Built once; it never processes.
class Signpost : public Interactable {
	GDCLASS(Signpost, Interactable)

public:
	Node3D *arrows = nullptr;
	int reads = 0;

	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override { return 2.2f; }
	bool requires_line_of_sight() const override { return false; }
	void interact(const Vector3 &p_player_pos) override;

	int get_reads() const { return reads; }

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
};

} // namespace godot
