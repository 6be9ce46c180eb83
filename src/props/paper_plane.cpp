/*
 * Throws one reusable paper plane and simulates its glide by hand, without a physics body.
 * interact() sets the start position and velocity, fly() integrates them each frame until the
 * plane meets the ground or runs out of time, and process_frame() then counts the rest and hides
 * it. flying and rest_timer together hold the state. The player and sky references are kept up by
 * process_frame(), and a throw needs the player's.
 */
#include "props/paper_plane.h"

#include "entities/player/player.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"
#include "world/terrain_placement.h"

#include <algorithm>
#include <cmath>

namespace godot {

void PaperPlane::_bind_methods() {
	bind_interactable_operations<PaperPlane>();
	ClassDB::bind_method(D_METHOD("get_flights"), &PaperPlane::get_flights);
	ClassDB::bind_method(D_METHOD("get_active"), &PaperPlane::get_active);
	ClassDB::bind_method(D_METHOD("get_plane_pos"), &PaperPlane::get_plane_pos);
}

String PaperPlane::get_prompt() const {
	return String::utf8(flying ? "纸飞机还在飞" : "按 E 折一架纸飞机");
}

Vector3 PaperPlane::get_interact_pos() const {
	return get_global_position() + Vector3(0, 0.55f, 0);
}

// Relative to the stand, although the flight itself is worked out in global space. The last
// position remains after the plane is hidden.
Vector3 PaperPlane::get_plane_pos() const {
	return plane ? plane->get_position() : Vector3();
}

// A dry sky still gives 0.2, and a rain_amount of 1 gives 0.8.
float PaperPlane::breeze_amplitude(const SkyCycle *p_sky) {
	return p_sky ? 0.6f * p_sky->rain_amount + 0.2f : 0.0f;
}

void PaperPlane::_notification(int p_what) {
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

void PaperPlane::build() {
	const Ref<Shader> shader = load_toon_shader();
	snap_to_terrain(this, find_from_root<TerrainBuilder>(this, "Terrain"), 0.0f);

	add_toon_box(this, shader, Vector3(0.36f, 0.4f, 0.36f), Vector3(0, 0.2f, 0), Color(0.5f, 0.34f, 0.2f));
	add_toon_box(this, shader, Vector3(0.42f, 0.04f, 0.42f), Vector3(0, 0.42f, 0), Color(0.58f, 0.42f, 0.26f));
	add_toon_box(this, shader, Vector3(0.24f, 0.03f, 0.18f), Vector3(0, 0.455f, 0), Color(0.94f, 0.92f, 0.86f));

	plane = memnew(Node3D);
	plane->set_name("Plane");
	plane->set_visible(false);
	add_child(plane);
	const Ref<BoxMesh> wing = make_box_mesh(Vector3(0.3f, 0.006f, 0.16f));
	wing->set_material(make_toon_material(shader, Color(0.95f, 0.94f, 0.88f), 0.2f));
	const float sides[2] = { -1.0f, 1.0f };
	for (float side : sides) {
		MeshInstance3D *half = memnew(MeshInstance3D);
		half->set_mesh(wing);
		half->set_position(Vector3(0.1f * side, 0, 0));
		// Multiplying by side mirrors the angles, so both halves droop towards their tips.
		half->set_rotation(Vector3(0, -0.28f * side, -0.12f * side));
		half->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
		plane->add_child(half);
	}
	add_toon_box(plane, shader, Vector3(0.035f, 0.012f, 0.26f), Vector3(0, 0.002f, 0.02f), Color(0.92f, 0.9f, 0.84f));
	add_toon_box(plane, shader, Vector3(0.1f, 0.006f, 0.05f), Vector3(0, 0.03f, -0.12f), Color(0.9f, 0.88f, 0.82f));
}

void PaperPlane::process_frame(float p_delta) {
	if (!is_inside_tree() || !get_tree()->get_root()) {
		return;
	}
	keep_neighbour(player, this, "Player", Lookup::FROM_ROOT);
	keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT);
	// Flying returns early, so the rest count stands still in the air. A plane thrown again while
	// resting keeps its old rest_timer without harm, since the end of the flight sets it anew.
	if (flying && plane) {
		fly(p_delta);
		return;
	}
	if (rest_timer > 0.0f) {
		rest_timer += p_delta;
		if (rest_timer > REST_SECONDS && plane) {
			plane->set_visible(false);
			rest_timer = 0.0f;
		}
	}
}

void PaperPlane::fly(float p_delta) {
	flight_time += p_delta;
	// Gravity acts until the sink limit holds. From the throw's 1.6 up, the plane peaks after
	// about 0.67 s and reaches the steady -1.1 after about 1.1 s.
	velocity.y = std::max(-MAX_SINK, velocity.y - 2.4f * p_delta);
	// Takes off roughly a tenth of the level speed per second.
	const float drag = 1.0f - 0.1f * p_delta;
	velocity.x *= drag;
	velocity.z *= drag;
	if (const SkyCycle *cycle = sky.get()) {
		const float a = breeze_amplitude(cycle);
		velocity.x += std::sin(1.7f * flight_time) * a * p_delta;
		velocity.z += std::cos(1.3f * flight_time) * a * 0.6f * p_delta;
	}
	Vector3 p = plane->get_global_position() + velocity * p_delta;
	const TerrainBuilder *ground = find_from_root<TerrainBuilder>(this, "Terrain");
	// The 0.04 keeps the plane's body just above the terrain surface.
	const float floor = (ground ? ground->height_at(p.x, p.z) : 0.0f) + 0.04f;
	if (floor >= p.y) {
		p.y = floor;
		plane->set_global_position(p);
		// Keeps the yaw and drops the pitch, so the plane lies flat pointing the way it came in.
		plane->set_rotation(Vector3(0, plane->get_rotation().y, 0));
		flying = false;
		// Has to be above 0, because process_frame() reads 0 as not resting and would never hide
		// the plane.
		rest_timer = 0.001f;
		return;
	}
	plane->set_global_position(p);
	Vector3 heading;
	if (velocity.is_finite() && velocity != Vector3()) {
		const Vector3 v = velocity.normalized();
		// The nose is +Z, and a positive turn about X lowers it, hence the minus. The throw's 1.6
		// up and 6 forward give a pitch of about -0.26 rad, nose up. The clamp keeps rounding from
		// pushing asin() out of its range.
		heading = Vector3(-std::asin(std::clamp(v.y, -1.0f, 1.0f)), std::atan2(v.x, v.z), 0);
	}
	plane->set_rotation(heading);
	if (flight_time > MAX_FLIGHT) {
		flying = false;
		rest_timer = 0.001f;
	}
}

void PaperPlane::interact(const Vector3 &p_player_pos) {
	// Blocks a throw in the air and for the first 0.8 s on the ground; after that the resting
	// plane may be picked up early.
	if (flying || (rest_timer > 0.0f && rest_timer < REST_LOCK)) {
		return;
	}
	Node3D *thrower = player.get();
	// Checked before anything changes, so a throw that can't happen isn't counted.
	if (!thrower || !plane) {
		return;
	}
	flights++;
	flying = true;
	flight_time = 0.0f;
	float x = 0.0f;
	float z = 1.0f;
	if (const Player *body = Object::cast_to<Player>(thrower)) {
		// A facing shorter than 0.1 on the level, or a thrower that isn't a Player, leaves the
		// default +Z.
		if (body->facing.x * body->facing.x + body->facing.z * body->facing.z >= 0.01f) {
			x = body->facing.x;
			z = body->facing.z;
		}
	}
	// Normalizing makes the throw's speed independent of the facing's length: (0.3, 0, 0.4)
	// becomes (0.6, 0, 0.8) and a velocity of (3.6, 1.6, 4.8).
	Vector3 d = Vector3(x, 0, z).normalized();
	if (!d.is_finite()) {
		d = Vector3();
	}
	plane->set_global_position(p_player_pos + 0.7f * d + Vector3(0, 1.25f, 0));
	velocity = 6.0f * d + Vector3(0, 1.6f, 0);
	plane->set_visible(true);
}

} // namespace godot
