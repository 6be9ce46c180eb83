/*
 * Builds a net rack out of toon boxes, one multimesh and six cork meshes, then animates two pivot
 * nodes on it. READY stands the rack on the terrain, creates the pivots and turns processing on;
 * in the editor it stops before all of that. interact() only counts and refills shake_timer, and
 * process_frame() runs that timer down and turns it into the net's pitch through swing_angle().
 * The idle sway runs on its own clock, sway_time, so a shake doesn't disturb its phase.
 */
#include "props/net_rack.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/terrain_builder.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

const Color NET_RACK_POST_WOOD(0.52f, 0.38f, 0.23f);
const Color FOOT_STONE(0.44f, 0.42f, 0.38f);

} // namespace

void NetRack::_bind_methods() {
	bind_interactable_operations<NetRack>();
	ClassDB::bind_method(D_METHOD("get_floats"), &NetRack::get_floats);
	ClassDB::bind_method(D_METHOD("get_shakes"), &NetRack::get_shakes);
	ClassDB::bind_method(D_METHOD("is_swinging"), &NetRack::is_swinging);
}

String NetRack::get_prompt() const {
	return String::utf8("按 E 抖一抖渔网");
}

Vector3 NetRack::get_interact_pos() const {
	return get_global_position() + Vector3(0, 1.0f, 0);
}

float NetRack::swing_angle(float p_left) {
	return p_left > 0.0f ? p_left * std::sin(26.0f * p_left) * 0.1f : 0.0f;
}

void NetRack::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			add_to_group("interactables");
			build();
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			process_frame(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

void NetRack::build() {
	const Ref<Shader> shader = load_toon_shader();
	snap_to_terrain(this, find_from_root<TerrainBuilder>(this, "Terrain"), 0.0f);
	// Replaces whatever rotation the scene gave the rack.
	set_rotation(Vector3(0, 0.4f, 0));

	add_toon_box(this, shader, Vector3(0.08f, 1.34f, 0.08f), Vector3(-0.82f, 0.67f, 0), NET_RACK_POST_WOOD);
	add_toon_box(this, shader, Vector3(0.08f, 1.34f, 0.08f), Vector3(0.82f, 0.67f, 0), NET_RACK_POST_WOOD);
	add_toon_box(this, shader, Vector3(1.8f, 0.075f, 0.075f), Vector3(0, 1.31f, 0), Color(0.48f, 0.35f, 0.21f));
	add_toon_box(this, shader, Vector3(0.2f, 0.05f, 0.2f), Vector3(-0.82f, 0.025f, 0), FOOT_STONE);
	add_toon_box(this, shader, Vector3(0.2f, 0.05f, 0.2f), Vector3(0.82f, 0.025f, 0), FOOT_STONE);

	Ref<MultiMesh> cords;
	cords.instantiate();
	cords->set_transform_format(MultiMesh::TRANSFORM_3D);
	cords->set_mesh(make_box_mesh(Vector3(1, 1, 1)));
	// The transform format has to be set while the count is still 0, and the count before the
	// transforms. 20 is the 8 level cords plus the 12 upright ones below.
	cords->set_instance_count(20);
	for (int i = 0; i < 8; i++) {
		// One unit cube is scaled into each cord. The level cords run from y -0.06 down to -0.935
		// below the pivot.
		cords->set_instance_transform(i, Transform3D(Basis::from_scale(Vector3(1.56f, 0.008f, 0.008f)), Vector3(0, -0.06f - 0.125f * static_cast<float>(i), 0)));
	}
	for (int j = 0; j < 12; j++) {
		cords->set_instance_transform(8 + j, Transform3D(Basis::from_scale(Vector3(0.008f, 1.06f, 0.008f)), Vector3(-0.72f + 0.131f * static_cast<float>(j), -0.55f, 0)));
	}

	net = memnew(Node3D);
	net->set_name("Net");
	// The pivot sits at the top bar and the cords hang below it, so a pitch swings the lower edge
	// and leaves the top nearly still.
	net->set_position(Vector3(0, 1.28f, 0));
	add_child(net);
	MultiMeshInstance3D *mesh = memnew(MultiMeshInstance3D);
	mesh->set_name("Mesh");
	mesh->set_multimesh(cords);
	mesh->set_material_override(make_toon_material(shader, Color(0.80f, 0.78f, 0.68f), 0.2f));
	net->add_child(mesh);

	floats = memnew(Node3D);
	floats->set_name("Floats");
	floats->set_position(Vector3(0, 1.18f, 0.12f));
	add_child(floats);
	const Ref<CylinderMesh> cork = make_cylinder_mesh(0.052f, 0.045f, 0.12f, 8, 1);
	cork->set_material(make_toon_material(shader, Color(0.78f, 0.52f, 0.26f), 0.25f));
	// get_floats() returns a literal 6, so it has to change along with this count.
	for (int i = 0; i < 6; i++) {
		MeshInstance3D *bob = memnew(MeshInstance3D);
		bob->set_mesh(cork);
		bob->set_position(Vector3(-0.6f + 0.24f * static_cast<float>(i), -0.02f * std::sin(1.7f * static_cast<float>(i)), 0));
		// A quarter turn about Z lays the cork's axis along the bar.
		bob->set_rotation(Vector3(0, 0, static_cast<float>(Math_PI) / 2.0f));
		floats->add_child(bob);
	}
}

void NetRack::process_frame(float p_delta) {
	sway_time += p_delta;
	if (shake_timer > 0.0f) {
		// Clamped at 0 so that is_swinging() turns false and swing_angle() gets no negative time.
		shake_timer = std::max(0.0f, shake_timer - p_delta);
	}
	const float t = sway_time;
	if (net) {
		net->set_rotation(Vector3(swing_angle(shake_timer), 0.015f * std::sin(0.8f * t), 0.02f * std::sin(1.1f * t)));
	}
	if (floats) {
		floats->set_rotation(Vector3(0, 0, 0.02f * std::sin(1.3f * t)));
	}
}

void NetRack::interact(const Vector3 &p_player_pos) {
	(void)p_player_pos;
	shakes++;
	// Pressing again during a shake restarts the full time; it doesn't add to it.
	shake_timer = SHAKE_SECONDS;
	flash_hint(this, String::utf8("抖了抖渔网 · 水珠顺着网眼往下掉"), 2.6f, Lookup::FROM_ROOT);
}

} // namespace godot
