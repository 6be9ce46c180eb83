/*
 * Builds three pinwheels and turns them at a speed that follows the weather. The still parts,
 * stakes and hubs, are drawn as one MultiMesh row each, while each set of vanes hangs from its own
 * node so that it can rotate. Every frame advance picks a target speed from SkyCycle, eases the
 * shared spin toward it and adds to each wheel's angle.
 */
#include "props/pinwheels.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/sky_cycle.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/geometry_instance3d.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

struct WheelSpec {
	Vector3 base;
	Color colour;
};

const WheelSpec WHEELS[Pinwheels::WHEEL_COUNT] = {
	{ Vector3(-0.55f, 0, 0), Color(0.86f, 0.30f, 0.26f) },
	{ Vector3(0, 0, 0.15f), Color(0.92f, 0.78f, 0.28f) },
	{ Vector3(0.55f, 0, -0.05f), Color(0.32f, 0.56f, 0.82f) },
};

Ref<MultiMesh> make_row(const Ref<Mesh> &p_mesh, const Vector3 &p_lift) {
	Ref<MultiMesh> row;
	row.instantiate();
	// The transform format has to be set while the instance count is still 0, and the count before
	// any transform is written.
	row->set_transform_format(MultiMesh::TRANSFORM_3D);
	row->set_mesh(p_mesh);
	row->set_instance_count(Pinwheels::WHEEL_COUNT);
	for (int i = 0; i < Pinwheels::WHEEL_COUNT; i++) {
		row->set_instance_transform(i, Transform3D(Basis(), WHEELS[i].base + p_lift));
	}
	return row;
}

// Four vanes around the hub, each tilted out of the wheel's plane.
Ref<ArrayMesh> make_vanes() {
	const Ref<BoxMesh> blade = make_box_mesh(Vector3(0.22f, 0.085f, 0.008f));
	std::vector<MeshPart> parts;
	for (int k = 0; k < 4; k++) {
		const float a = static_cast<float>(k) * static_cast<float>(Math_PI) / 2.0f;
		// Half the blade's 0.22 is 0.11, so this offset brings its inner end to the hub; at k = 1
		// the centre is (0, 0.11).
		parts.push_back({ blade, Transform3D(Basis::from_euler(Vector3(0.35f, 0, a)), Vector3(0.11f * std::cos(a), 0.11f * std::sin(a), 0)) });
	}
	return merge_mesh_parts(parts);
}

} // namespace

void Pinwheels::_build() {
	const Ref<Shader> toon = load_toon_shader();
	snap_to_ground(this, Lookup::FROM_ROOT);

	const Ref<BoxMesh> stake = make_box_mesh(Vector3(0.02f, 0.95f, 0.02f));
	stake->set_material(make_toon_material(toon, Color(0.52f, 0.38f, 0.22f), 0.2f));
	const Ref<SphereMesh> hub = make_sphere_mesh(0.025f, 0.05f, 6, 3);
	hub->set_material(make_toon_material(toon, Color(0.30f, 0.26f, 0.22f), 0.1f));

	for (int i = 0; i < WHEEL_COUNT; i++) {
		Node3D *wheel = memnew(Node3D);
		wheel->set_name(String("Wheel") + String::num_int64(i));
		wheel->set_position(WHEELS[i].base + Vector3(0, 0.96f, 0.05f));
		add_child(wheel);
		wheels[i] = wheel;
		// A fresh mesh per wheel, because the colour is set on the mesh's own surface: a shared
		// one would show the last colour on all three.
		const Ref<ArrayMesh> vanes = make_vanes();
		vanes->surface_set_material(0, make_toon_material(toon, WHEELS[i].colour, 0.25f));
		MeshInstance3D *face = memnew(MeshInstance3D);
		face->set_mesh(vanes);
		face->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
		wheel->add_child(face);
	}

	MultiMeshInstance3D *stakes = memnew(MultiMeshInstance3D);
	stakes->set_name("Stakes");
	stakes->set_multimesh(make_row(stake, Vector3(0, 0.475f, 0)));
	add_child(stakes);
	MultiMeshInstance3D *hubs = memnew(MultiMeshInstance3D);
	hubs->set_name("Hubs");
	hubs->set_multimesh(make_row(hub, Vector3(0, 0.96f, 0.03f)));
	add_child(hubs);
}

void Pinwheels::advance(float p_dt) {
	const SkyCycle *weather = keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT);
	snow_stopped = false;
	float target = 1.4f;
	if (weather) {
		// Exactly 0.45 still turns. The flag flips at once while spin takes seconds to run down,
		// so the wheels may still be moving when snow_stopped is true.
		if (weather->snow_amount > SNOW_STOP) {
			snow_stopped = true;
			target = 0.0f;
		} else {
			target = 5.0f * weather->rain_amount + 1.4f;
		}
	}
	// The cap at 1 keeps a frame longer than 1.25 s from overshooting. At 0.02 s the step is 1.6%
	// of the gap: from 1.0 toward 1.4, spin becomes 1.0064.
	spin += std::min(1.0f, 0.8f * p_dt) * (target - spin);
	for (int i = 0; i < WHEEL_COUNT; i++) {
		if (wheels[i]) {
			const float rate = 1.0f + 0.15f * static_cast<float>(i);
			// Adding to the present angle keeps the motion smooth when spin changes; total time
			// multiplied by spin would jump. The factors are 1, 1.15 and 1.3, so the wheels drift
			// apart.
			wheels[i]->set_rotation(Vector3(0, 0, wheels[i]->get_rotation().z + rate * p_dt * spin));
		}
	}
}

void Pinwheels::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_count"), &Pinwheels::get_count);
	ClassDB::bind_method(D_METHOD("get_spin"), &Pinwheels::get_spin);
	ClassDB::bind_method(D_METHOD("get_snow_stopped"), &Pinwheels::get_snow_stopped);
}

void Pinwheels::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			_build();
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			advance(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

} // namespace godot
