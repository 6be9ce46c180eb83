/*
 * Runs one reusable paper boat through launch, drift, shrink and hide. build() creates the boat
 * and its ripple hidden; interact() resets the trip and sets active, and process_frame() works
 * only while that flag is set and clears it at the end. The path is computed from distance and age
 * and not added up from the last position, so the wobble can't build up into an error.
 */
#include "props/paper_boat.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/terrain_builder.h"

#include <algorithm>
#include <cmath>

namespace godot {

void PaperBoat::_bind_methods() {
	bind_interactable_operations<PaperBoat>();
	ClassDB::bind_method(D_METHOD("get_active"), &PaperBoat::get_active);
	ClassDB::bind_method(D_METHOD("get_launches"), &PaperBoat::get_launches);
}

String PaperBoat::get_prompt() const {
	return String::utf8(active ? "小船还在漂" : "按 E 折一只纸船");
}

Vector3 PaperBoat::get_interact_pos() const {
	return get_global_position() + Vector3(0, 0.35f, 0);
}

// Falls back to height 0 when no terrain is held, the same as the ground height in build().
float PaperBoat::water_level() const {
	const TerrainBuilder *ground = terrain.get();
	return ground ? ground->water_level : 0.0f;
}

void PaperBoat::_notification(int p_what) {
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

void PaperBoat::build() {
	const Ref<Shader> shader = load_toon_shader();
	terrain.set(find_from_root<TerrainBuilder>(this, "Terrain"));
	Vector3 position = get_global_position();
	const TerrainBuilder *ground = terrain.get();
	position.y = ground ? ground->height_at(position.x, position.z) : 0.0f;
	set_global_position(position);

	add_toon_box(this, shader, Vector3(0.3f, 0.1f, 0.3f), Vector3(0, 0.05f, 0), Color(0.56f, 0.55f, 0.51f));

	boat = memnew(Node3D);
	boat->set_name("PaperBoat");
	boat->set_visible(false);
	add_child(boat);
	Ref<StandardMaterial3D> paper;
	paper.instantiate();
	paper->set_albedo(Color(0.94f, 0.92f, 0.86f));
	add_material_mesh(boat, make_box_mesh(Vector3(0.16f, 0.05f, 0.24f)), paper, Vector3());
	add_toon_box(boat, shader, Vector3(0.16f, 0.01f, 0.2f), Vector3(-0.07f, 0.04f, 0), Color(0.92f, 0.90f, 0.84f), Vector3(0, 0, 0.5f));
	add_toon_box(boat, shader, Vector3(0.16f, 0.01f, 0.2f), Vector3(0.07f, 0.04f, 0), Color(0.92f, 0.90f, 0.84f), Vector3(0, 0, -0.5f));

	// A child of the stone and not of the boat, so the boat's turning and shrinking don't affect
	// it.
	ripple = add_material_mesh(this, make_torus_mesh(0.16f, 0.18f, 16, 3), make_fade_material(Color(0.8f, 0.92f, 1.0f, 0.4f)), Vector3());
	ripple->set_visible(false);
	ripple->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
}

void PaperBoat::process_frame(float p_delta) {
	if (!active || !boat) {
		return;
	}
	const float w = water_level();
	drift_dist += DRIFT_SPEED * p_delta;
	drift_age += p_delta;
	const float s = drift_dist;
	const float a = drift_age;
	// The sideways weave follows the distance and the bob follows the age. The height comes from
	// the current water level, so the boat stays afloat if that level changes during a trip.
	boat->set_global_position(Vector3(start_pos.x + s * drift_dir.x + 0.12f * std::sin(1.3f * s), w + 0.02f + 0.01f * std::sin(3.0f * a), start_pos.z + s * drift_dir.z + 0.1f * std::cos(1.1f * s)));
	// atan2(x, z) points the boat's +Z along the drift: a direction of (1, 0, 0) gives a yaw of a
	// quarter turn.
	boat->set_rotation(Vector3(0, std::atan2(drift_dir.x, drift_dir.z) + 0.2f * std::sin(0.8f * a), 0.02f * std::sin(2.0f * a)));
	const Vector3 at = boat->get_global_position();
	if (ripple) {
		ripple->set_global_position(Vector3(at.x, w + 0.01f, at.z));
		const float pulse = 1.0f + 0.2f * std::sin(2.0f * a);
		ripple->set_scale(Vector3(pulse, 1, pulse));
		ripple->set_visible(true);
	}
	if (a > SHRINK_AGE) {
		// The factor 0.5 is 1 / (GONE_AGE - SHRINK_AGE): age 19 gives half size and age 20 gives
		// 0. Change it together with those constants.
		const float k = std::max(0.0f, 1.0f - (a - SHRINK_AGE) * 0.5f);
		boat->set_scale(Vector3(k, k, k));
	}
	// Has to come after the ripple is shown above, or the ring would stay visible once the trip is
	// over.
	if (a > GONE_AGE) {
		active = false;
		boat->set_visible(false);
		if (ripple) {
			ripple->set_visible(false);
		}
	}
}

void PaperBoat::interact(const Vector3 &p_player_pos) {
	// One boat at a time: a press during a trip is ignored and isn't counted.
	if (active || !boat) {
		return;
	}
	launches++;
	active = true;
	drift_dist = 0.0f;
	drift_age = 0.0f;
	boat->set_visible(true);
	// The last trip left the scale near 0, so it has to be restored.
	boat->set_scale(Vector3(1, 1, 1));
	keep_neighbour(terrain, this, "Terrain", Lookup::FROM_ROOT);
	const Vector3 origin = get_global_position();
	start_pos = Vector3(origin.x, water_level() + 0.02f, origin.z);
	Vector3 d(p_player_pos.x - origin.x, 0, p_player_pos.z - origin.z);
	// With the player less than 0.1 m away on the level there is no usable direction, so the boat
	// heads for -Z. A player 2 m along +X gives (1, 0, 0).
	if (d.x * d.x + d.z * d.z < 0.01f) {
		d = Vector3(0, 0, -1);
	}
	drift_dir = d.normalized();
	// A NaN position passes the distance test above. A zero direction keeps the boat weaving
	// around its start and keeps NaN out of its transform.
	if (!drift_dir.is_finite()) {
		drift_dir = Vector3();
	}
	boat->set_global_position(start_pos);
}

} // namespace godot
