/*
 * Builds a framed door whose leaf turns on a pivot, and lets the hinge object hold the open state
 * and the swing progress. Interacting or restoring a state changes the hinge and the swing sign;
 * pose_pivot turns both into a rotation. _process advances the hinge and poses the pivot whenever
 * it reports a change. State may be set before the door is built, because posing without a pivot
 * does nothing.
 */
#include "interactables/cabin_door.h"

#include "kit/collision.h"
#include "kit/editor.h"
#include "kit/mesh.h"

#include <godot_cpp/classes/cylinder_mesh.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/variant/basis.hpp>
#include <godot_cpp/variant/transform3d.hpp>

namespace godot {

void CabinDoor::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_prompt"), &CabinDoor::get_prompt);
	ClassDB::bind_method(D_METHOD("get_interact_pos"), &CabinDoor::get_interact_pos);
	ClassDB::bind_method(D_METHOD("get_interact_distance"), &CabinDoor::get_interact_distance);
	ClassDB::bind_method(D_METHOD("interact", "player_pos"), &CabinDoor::interact);
	ClassDB::bind_method(D_METHOD("is_open"), &CabinDoor::is_open);
	ClassDB::bind_method(D_METHOD("set_open_state", "open", "sign"), &CabinDoor::set_open_state);
}

void CabinDoor::_notification(int p_what) {
	if (p_what == NOTIFICATION_READY && !in_editor()) {
		build();
		hinge.start(this, "door_open_creak.wav", "DoorAudio", 6.0f, 25.0f);
	}
}

void CabinDoor::build() {
	const Ref<Shader> toon = load_toon_shader();
	// The posts' inner faces are at x = -0.54 and 0.54, an opening of 1.08 that leaves the 1.04
	// wide leaf a gap of 0.02 on each side.
	add_toon_box(this, toon, Vector3(0.14f, 2.0f, 0.16f), Vector3(-0.61f, 1.0f, 0.0f), CABIN_FRAME_WOOD);
	add_toon_box(this, toon, Vector3(0.14f, 2.0f, 0.16f), Vector3(0.61f, 1.0f, 0.0f), CABIN_FRAME_WOOD);
	add_toon_box(this, toon, Vector3(1.36f, 0.16f, 0.16f), Vector3(0.0f, 1.97f, 0.0f), CABIN_FRAME_WOOD);

	// The pivot sits at the left post's inner face, and the panel is shifted back by the same
	// 0.54. Parts of the panel can therefore be placed from the door's centre and still turn about
	// the edge; changing one offset needs the other changed too.
	StaticBody3D *panel = add_static_body(hinge.add_pivot(this, Vector3(-0.54f, 0.0f, 0.0f)), "Panel", Vector3(0.54f, 0.0f, 0.0f));
	add_hinged_panel(panel, "Leaf", toon, Vector3(1.04f, 1.9f, 0.09f), Vector3(0.0f, 0.95f, 0.0f), Color(0.55f, 0.36f, 0.2f, 1.0f));
	add_toon_box(panel, toon, Vector3(0.72f, 0.62f, 0.02f), Vector3(0.0f, 1.32f, 0.0f), CABIN_FRAME_WOOD);
	add_toon_box(panel, toon, Vector3(0.72f, 0.62f, 0.02f), Vector3(0.0f, 0.52f, 0.0f), CABIN_FRAME_WOOD);

	const Color brass(0.85f, 0.7f, 0.35f, 1.0f);
	Ref<CylinderMesh> bar_mesh;
	bar_mesh.instantiate();
	bar_mesh->set_top_radius(0.018f);
	bar_mesh->set_bottom_radius(0.018f);
	bar_mesh->set_height(0.22f);
	bar_mesh->set_material(make_toon_material(toon, brass, 0.5f));
	Ref<ShaderMaterial>(bar_mesh->get_material())->set_shader_parameter("roughness_value", 0.4f);
	MeshInstance3D *bar = memnew(MeshInstance3D);
	bar->set_mesh(bar_mesh);
	// A cylinder stands along Y, so a quarter turn about X lays the bar through the leaf. Its 0.22
	// length reaches 0.11 to either side, well past the leaf's half thickness of 0.045, and ends
	// inside the knobs.
	bar->set_transform(Transform3D(Basis::from_euler(Vector3(static_cast<float>(Math_PI) * 0.5f, 0.0f, 0.0f)), Vector3(0.42f, 0.95f, 0.0f)));
	panel->add_child(bar);

	Ref<SphereMesh> knob_mesh;
	knob_mesh.instantiate();
	knob_mesh->set_radius(0.045f);
	knob_mesh->set_height(0.09f);
	knob_mesh->set_radial_segments(10);
	knob_mesh->set_rings(5);
	Ref<ShaderMaterial> knob_material = make_toon_material(toon, brass, 0.5f);
	knob_material->set_shader_parameter("roughness_value", 0.4f);
	knob_mesh->set_material(knob_material);
	for (const float z : { 0.075f, -0.075f }) {
		MeshInstance3D *knob = memnew(MeshInstance3D);
		knob->set_mesh(knob_mesh);
		knob->set_position(Vector3(0.42f, 0.95f, z));
		panel->add_child(knob);
	}

	// The collision box has the leaf's size and belongs to the panel, so it swings along and
	// clears the doorway when the door opens.
	add_box_collision(panel, Vector3(1.04f, 1.9f, 0.09f), Vector3(0.0f, 0.95f, 0.0f));
	// The save system may have restored the door before it was built.
	pose_pivot();
}

// Closed means zero rotation whatever the sign. With eased progress 0.5 and sign -1 the leaf
// stands at minus half of OPEN_ANGLE.
void CabinDoor::pose_pivot() {
	if (hinge.pivot) {
		hinge.pivot->set_rotation(Vector3(0.0f, OPEN_ANGLE * swing_sign * hinge.eased_progress(), 0.0f));
	}
}

String CabinDoor::get_prompt() const {
	return String::utf8(hinge.is_open() ? "按 E 关门" : "按 E 开门");
}

// Measured from the door node, not the leaf, so the point stays in the doorway while the leaf
// swings.
Vector3 CabinDoor::get_interact_pos() const {
	return get_global_position() + Vector3(0.0f, 1.0f, 0.0f);
}

float CabinDoor::get_interact_distance() const {
	return 2.6f;
}

void CabinDoor::interact(const Vector3 &p_player_pos) {
	// The door swings away from the player.
	if (!hinge.is_open()) {
		// Local space makes the side test independent of how the door is turned in the world: z =
		// 1.5 gives 1, while z = -1.5 or exactly 0 gives -1. The sign is left alone when closing,
		// as flipping it would throw the open leaf to the other side.
		swing_sign = to_local(p_player_pos).z > 0.0f ? 1.0f : -1.0f;
	}
	hinge.toggle();
}

bool CabinDoor::is_open() const {
	return hinge.is_open();
}

void CabinDoor::set_open_state(bool p_open, int32_t p_sign) {
	hinge.set_open(p_open);
	// A sign of 0 keeps the current side, and closing ignores the sign. Any other value counts
	// only by its direction, so 5 becomes 1.
	if (p_open && p_sign != 0) {
		swing_sign = p_sign > 0 ? 1.0f : -1.0f;
	}
	pose_pivot();
}

void CabinDoor::_process(double p_delta) {
	if (hinge.swing(static_cast<float>(p_delta), SWING_RATE)) {
		pose_pivot();
	}
}

} // namespace godot
