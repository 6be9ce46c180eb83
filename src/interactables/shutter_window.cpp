/*
 * Builds a shutter and its frame from toon boxes and turns the shutter about its top edge. All
 * movement state lives in the hinge: interact toggles it, each processed frame advances it, and
 * pose_pivot copies its eased progress into the pivot's rotation. A saved state may be set before
 * or after the node is ready, since posing is skipped until the pivot exists and build poses once
 * at the end.
 */
#include "interactables/shutter_window.h"

#include "kit/editor.h"
#include "kit/mesh.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void ShutterWindow::_bind_methods() {
	bind_interactable_operations<ShutterWindow>();
	ClassDB::bind_method(D_METHOD("is_open"), &ShutterWindow::is_open);
	ClassDB::bind_method(D_METHOD("set_open_state", "open"), &ShutterWindow::set_open_state);
}

void ShutterWindow::_notification(int p_what) {
	if (p_what == NOTIFICATION_READY && !in_editor()) {
		// The pivot and board must exist before the hinge is started, which is the order
		// HingedPart asks for.
		build();
		hinge.start(this, "window_open_creak.wav", "WindowAudio", 5.0f, 20.0f);
	}
}

void ShutterWindow::build() {
	const Ref<Shader> toon = load_toon_shader();
	const float w = width;
	const float h = height;
	add_toon_box(this, toon, Vector3(w + 0.18f, 0.09f, 0.08f), Vector3(0.0f, 0.5f * h + 0.06f, 0.02f), CABIN_FRAME_WOOD);
	add_toon_box(this, toon, Vector3(w + 0.18f, 0.09f, 0.08f), Vector3(0.0f, -(0.5f * h + 0.06f), 0.02f), CABIN_FRAME_WOOD);
	add_toon_box(this, toon, Vector3(0.09f, h + 0.18f, 0.08f), Vector3(-(0.5f * w + 0.06f), 0.0f, 0.02f), CABIN_FRAME_WOOD);
	add_toon_box(this, toon, Vector3(0.09f, h + 0.18f, 0.08f), Vector3(0.5f * w + 0.06f, 0.0f, 0.02f), CABIN_FRAME_WOOD);
	add_toon_box(this, toon, Vector3(w + 0.26f, 0.07f, 0.18f), Vector3(0.0f, -(0.5f * h + 0.06f) - 0.07f, 0.05f), CABIN_FRAME_WOOD);

	// The pivot sits at the board's top edge: with a height of 0.94 it is at y = 0.5, and the
	// board, 1.0 tall, hangs with its centre 0.5 below it.
	Node3D *pivot = hinge.add_pivot(this, Vector3(0.0f, 0.5f * h + 0.03f, 0.08f));
	add_hinged_panel(pivot, "Board", toon, Vector3(w + 0.06f, h + 0.06f, 0.05f), Vector3(0.0f, -0.5f * h - 0.03f, 0.0f), Color(0.48f, 0.32f, 0.18f, 1.0f));
	add_toon_box(pivot, toon, Vector3(w + 0.06f, 0.08f, 0.02f), Vector3(0.0f, -0.22f * h, 0.035f), CABIN_FRAME_WOOD);
	add_toon_box(pivot, toon, Vector3(w + 0.06f, 0.08f, 0.02f), Vector3(0.0f, -0.78f * h, 0.035f), CABIN_FRAME_WOOD);
	// The save system may have restored the shutter before it was built.
	pose_pivot();
}

void ShutterWindow::pose_pivot() {
	if (hinge.pivot) {
		// The minus sign swings the lower edge toward +z rather than into the wall; fully open is
		// 1.45 radians, about 83 degrees.
		hinge.pivot->set_rotation(Vector3(-OPEN_ANGLE * hinge.eased_progress(), 0.0f, 0.0f));
	}
}

String ShutterWindow::get_prompt() const {
	return String::utf8(hinge.is_open() ? "按 E 关窗" : "按 E 开窗");
}

Vector3 ShutterWindow::get_interact_pos() const {
	return get_global_position();
}

float ShutterWindow::get_interact_distance() const {
	return 2.4f;
}

bool ShutterWindow::requires_line_of_sight() const {
	return false;
}

void ShutterWindow::interact(const Vector3 &) {
	hinge.toggle();
}

bool ShutterWindow::is_open() const {
	return hinge.is_open();
}

void ShutterWindow::set_open_state(bool p_open) {
	hinge.set_open(p_open);
	pose_pivot();
}

void ShutterWindow::_process(double p_delta) {
	// The pivot is only turned while the hinge reports movement, so a shutter at rest costs no
	// transform update.
	if (hinge.swing(static_cast<float>(p_delta), SWING_RATE)) {
		pose_pivot();
	}
}

} // namespace godot
