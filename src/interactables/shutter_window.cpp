#include "interactables/shutter_window.h"

#include "interactables/homestead_helpers.h"
#include "kit/editor.h"
#include "kit/mesh.h"

#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/memory.hpp>

namespace godot {

void ShutterWindow::_bind_methods() {
	bind_interactable_operations<ShutterWindow>();
	ClassDB::bind_method(D_METHOD("is_open"), &ShutterWindow::is_open);
	ClassDB::bind_method(D_METHOD("set_open_state", "open"), &ShutterWindow::set_open_state);
}

void ShutterWindow::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			build();
			// The save system may have restored the shutter before it was built.
			pose_pivot();
			open_sound = load_open_creak("window_open_creak.wav");
			close_sound = load_close_creak();
			window_audio = add_sfx_player(this, "WindowAudio", 5.0f, 20.0f);
			add_to_group("interactables");
			set_process(true);
		} break;
		default:
			break;
	}
}

void ShutterWindow::build() {
	const Ref<Shader> toon = load_toon_shader();
	const Color frame(0.38f, 0.25f, 0.14f, 1.0f);
	const float w = width;
	const float h = height;
	add_toon_box(this, toon, Vector3(w + 0.18f, 0.09f, 0.08f), Vector3(0.0f, 0.5f * h + 0.06f, 0.02f), frame);
	add_toon_box(this, toon, Vector3(w + 0.18f, 0.09f, 0.08f), Vector3(0.0f, -(0.5f * h + 0.06f), 0.02f), frame);
	add_toon_box(this, toon, Vector3(0.09f, h + 0.18f, 0.08f), Vector3(-(0.5f * w + 0.06f), 0.0f, 0.02f), frame);
	add_toon_box(this, toon, Vector3(0.09f, h + 0.18f, 0.08f), Vector3(0.5f * w + 0.06f, 0.0f, 0.02f), frame);
	add_toon_box(this, toon, Vector3(w + 0.26f, 0.07f, 0.18f), Vector3(0.0f, -(0.5f * h + 0.06f) - 0.07f, 0.05f), frame);

	pivot = memnew(Node3D);
	pivot->set_name("Pivot");
	pivot->set_position(Vector3(0.0f, 0.5f * h + 0.03f, 0.08f));
	add_child(pivot);
	Ref<BoxMesh> board_mesh;
	board_mesh.instantiate();
	board_mesh->set_size(Vector3(w + 0.06f, h + 0.06f, 0.05f));
	board_mesh->set_material(make_toon_material(toon, Color(0.48f, 0.32f, 0.18f, 1.0f), TOON_MESH_RIM));
	MeshInstance3D *board = memnew(MeshInstance3D);
	board->set_name("Board");
	board->set_mesh(board_mesh);
	board->set_position(Vector3(0.0f, -0.5f * h - 0.03f, 0.0f));
	pivot->add_child(board);
	add_toon_box(pivot, toon, Vector3(w + 0.06f, 0.08f, 0.02f), Vector3(0.0f, -0.22f * h, 0.035f), frame);
	add_toon_box(pivot, toon, Vector3(w + 0.06f, 0.08f, 0.02f), Vector3(0.0f, -0.78f * h, 0.035f), frame);
}

void ShutterWindow::pose_pivot() {
	if (pivot) {
		pivot->set_rotation(Vector3(-OPEN_ANGLE * smoothstep_unit(open_progress), 0.0f, 0.0f));
	}
}

String ShutterWindow::get_prompt() const {
	return String::utf8(open_amount > 0.5f ? "按 E 关窗" : "按 E 开窗");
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
	open_amount = open_amount > 0.5f ? 0.0f : 1.0f;
	if (window_audio) {
		const Ref<AudioStream> creak = open_sound.is_valid() ? open_sound : close_sound;
		if (creak.is_valid()) {
			window_audio->set_stream(creak);
			window_audio->play();
		}
	}
}

bool ShutterWindow::is_open() const {
	return open_amount > 0.5f;
}

void ShutterWindow::set_open_state(bool p_open) {
	open_progress = p_open ? 1.0f : 0.0f;
	open_amount = open_progress;
	pose_pivot();
}

void ShutterWindow::_process(double p_delta) {
	if (open_progress == open_amount || !pivot) {
		return;
	}
	open_progress = hinge_step(open_progress, open_amount, static_cast<float>(p_delta) * SWING_RATE);
	pose_pivot();
}

} // namespace godot
