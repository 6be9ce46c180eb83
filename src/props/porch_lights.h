#pragma once

#include "interactables/interactable.h"
#include "kit/node_ref.h"

#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/classes/omni_light3d.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

class SkyCycle;

// Sixteen warm bulbs on a sagging wire under the porch eaves, 4.7 m wide in the node's XY plane with its
// origin at the anchors. E switches the string; switched on, it glows and twinkles only in the dark.
class PorchLights : public Interactable {
	GDCLASS(PorchLights, Interactable)

public:
	static constexpr int BULB_COUNT = 16;
	static constexpr int WIRE_POINTS = 25;

	bool enabled = true;
	bool lit = false;
	float anim_time = 0.0f;
	NodeRef<SkyCycle> sky;
	Vector3 bulb_rest[BULB_COUNT];
	Ref<MultiMesh> bulb_multimesh;
	MultiMeshInstance3D *bulbs = nullptr;
	OmniLight3D *lights[2] = { nullptr, nullptr };
	Ref<StandardMaterial3D> bulb_material;

	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override { return 2.4f; }
	bool requires_line_of_sight() const override { return false; }
	void interact(const Vector3 &p_player_pos) override;

	bool is_lit() const { return lit; }
	bool is_enabled() const { return enabled; }
	int get_bulb_count() const { return BULB_COUNT; }

	// Point k of the wire, anchors at 0, 8, 16 and 24.
	static Vector3 wire_point(int p_index);
	// Where bulb i rests when the string is still.
	static Vector3 bulb_rest_position(int p_index);

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
	void process_frame(float p_delta);
};

} // namespace godot
