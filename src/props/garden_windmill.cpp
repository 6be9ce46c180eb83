/*
 * Builds the mill from a list of decor pieces and turns its sails by the weather. The ready step
 * passes the addresses of blades and snow_cap into the list, so that advance can reach those two
 * nodes later. Each frame picks a target speed, eases spin toward it and then turns the blades by
 * spin.
 */
#include "props/garden_windmill.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/sky_cycle.h"

#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

std::vector<DecorPiece> garden_windmill_pieces(Node3D **r_blades, MeshInstance3D **r_snow_cap) {
	const Color wood(0.58f, 0.42f, 0.26f);
	std::vector<DecorPiece> pieces = {
		decor_cylinder(0.42f, 0.58f, 2.0f, 10, wood, 0.2f, Vector3(0, 1.0f, 0)),
		decor_cylinder(0.02f, 0.48f, 0.55f, 10, Color(0.52f, 0.28f, 0.18f), 0.2f, Vector3(0, 2.27f, 0)),
		decor_box(Vector3(0.22f, 0.36f, 0.03f), Color(0.24f, 0.18f, 0.12f), Vector3(0, 0.2f, 0.56f)),
	};
	// The pivot goes in before its parts, because they name it by the row number returned here.
	// Their positions count from the hub.
	const int blades = decor_row(pieces, decor_pivot("Blades", Vector3(0, 2.05f, 0.55f)).kept_in(r_blades));
	pieces.push_back(decor_sphere(0.06f, 0.12f, 16, 8, Color(0.36f, 0.30f, 0.24f), 0.35f, Vector3()).on(blades));
	for (int i = 0; i < 4; i++) {
		const float a = static_cast<float>(i) * static_cast<float>(Math_PI) / 2.0f;
		const Vector3 turn(0, 0, a);
		// A sail 0.7 long centred 0.36 out reaches from 0.01 to 0.71 from the hub; the second, at
		// a quarter turn, is centred at (0, 0.36).
		pieces.push_back(decor_box(Vector3(0.7f, 0.1f, 0.03f), Color(0.90f, 0.86f, 0.74f), Vector3(0.36f * std::cos(a), 0.36f * std::sin(a), 0), turn).on(blades));
		pieces.push_back(decor_box(Vector3(0.72f, 0.02f, 0.02f), wood, Vector3(0.36f * std::cos(a), 0.36f * std::sin(a), 0.02f), turn).on(blades));
	}
	pieces.push_back(decor_sphere(0.42f, 0.16f, 10, 4, Color(0.92f, 0.96f, 1.0f), 0.2f, Vector3(0, 2.5f, 0)).hide().kept_in(r_snow_cap));
	return pieces;
}

} // namespace

void GardenWindmill::advance(float p_dt) {
	const SkyCycle *weather = keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT);
	// Cleared each frame, so without a sky the cap is hidden and the sails idle at 1.2.
	snowed = false;
	float target = 1.2f;
	if (weather) {
		// Snow is tested before rain, so thick snow stops the mill even in a downpour.
		if (weather->snow_amount > SNOW_STOP) {
			snowed = true;
			target = 0.0f;
		} else {
			// From 1.2 when dry to 5.2 in full rain; rain 0.5 gives 3.2.
			target = 1.2f + 4.0f * weather->rain_amount;
		}
	}
	// The cap of 1 makes a very long frame land on the target instead of overshooting it.
	spin += std::min(1.0f, 0.7f * p_dt) * (target - spin);
	if (blades) {
		// The angle lives only in the node, so it is read back and advanced by this frame's share.
		blades->set_rotation(Vector3(0, 0, blades->get_rotation().z + spin * p_dt));
	}
	if (snow_cap) {
		snow_cap->set_visible(snowed);
	}
}

void GardenWindmill::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_item_types"), &GardenWindmill::get_item_types);
	ClassDB::bind_method(D_METHOD("get_spin"), &GardenWindmill::get_spin);
	ClassDB::bind_method(D_METHOD("get_snowed"), &GardenWindmill::get_snowed);
}

void GardenWindmill::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			build_decor_set(this, garden_windmill_pieces(&blades, &snow_cap), DecorStand::ON_GROUND);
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
