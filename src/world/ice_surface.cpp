/*
 * Builds a disabled collision plane once, when the node is ready, then compares the sky's snow
 * amount with two thresholds on each physics tick. Crossing one changes ice_active and the shape's
 * disabled state together, and set_ice_active does the same on request.
 */
#include "world/ice_surface.h"

#include "kit/editor.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/world_boundary_shape3d.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

void IceSurface::_bind_methods() {
	ClassDB::bind_method(D_METHOD("is_ice_active"), &IceSurface::is_ice_active);
}

void IceSurface::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			Ref<WorldBoundaryShape3D> shape;
			shape.instantiate();
			shape->set_plane(Plane(Vector3(0, 1, 0), 0.0f));
			plane = memnew(CollisionShape3D);
			plane->set_name("IcePlane");
			plane->set_shape(shape);
			plane->set_disabled(true);
			add_child(plane);
			set_global_transform(Transform3D(Basis(), Vector3(0.0f, PLANE_HEIGHT, 0.0f)));
			add_to_group("ice_surface");
			set_physics_process(true);
		} break;
		case NOTIFICATION_PHYSICS_PROCESS: {
			if (!plane) {
				return;
			}
			if (!sky) {
				// The nearest SkyCycle ancestor is kept once found; until then each tick searches
				// again.
				for (Node *n = get_parent(); n && !sky; n = n->get_parent()) {
					sky = Object::cast_to<SkyCycle>(n);
				}
				if (!sky) {
					return;
				}
			}
			const float snow = sky->snow_amount;
			// Between the thresholds nothing changes: at snow 0.80 open water stays open and
			// existing ice stays.
			if (!ice_active && snow >= FREEZE_AT) {
				ice_active = true;
				plane->set_disabled(false);
			} else if (ice_active && snow <= THAW_AT) {
				ice_active = false;
				plane->set_disabled(true);
			}
		} break;
		default:
			break;
	}
}

void IceSurface::set_ice_active(bool p_active) {
	ice_active = p_active;
	if (plane) {
		plane->set_disabled(!p_active);
	}
}

} // namespace godot
