#pragma once

#include "interactables/interactable.h"
#include "kit/node_ref.h"

#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

class SkyCycle;

// A painter's easel with a small lake landscape and a paint box at its foot. Each look shows the next of
// four remarks; thick snow puts a strip of snow on the canvas.
class PainterEasel : public Interactable {
	GDCLASS(PainterEasel, Interactable)

public:
	static constexpr int REMARK_COUNT = 4;
	static const char *const REMARKS[REMARK_COUNT];

	Node3D *canvas = nullptr;
	MeshInstance3D *snow_cap = nullptr;
	NodeRef<SkyCycle> sky;
	float sway_time = 0.0f;
	int looks = 0;

	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override { return 2.2f; }
	bool requires_line_of_sight() const override { return false; }
	void interact(const Vector3 &p_player_pos) override;

	int get_looks() const { return looks; }
	bool is_snowy() const;

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
	void process_frame(float p_delta);
};

} // namespace godot
