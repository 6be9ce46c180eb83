/*
 * Adds the rules of play to a rigid body that the physics engine moves. Once per tick it counts
 * down the cooldowns, lets a nearby player push the ball, sends a stray ball back to the centre
 * and reports goals. The position and velocity are read before any of this, so the checks within a
 * tick work on the same values even after an impulse or a reset. Sounds share one player and are
 * skipped when their stream did not load.
 */
#include "props/soccer_ball.h"

#include "entities/player/player.h"
#include "kit/clips.h"
#include "kit/collision.h"
#include "kit/editor.h"
#include "kit/lookup.h"

#include <godot_cpp/classes/collision_shape3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/physics_material.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/shader.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/classes/window.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <cmath>
#include <cstdlib>

namespace godot {

namespace {

// A zero or non-finite vector normalises to zero.
Vector3 normalized_or_zero(const Vector3 &p_v) {
	const float length = p_v.length();
	if (!std::isfinite(length) || length == 0.0f) {
		return Vector3();
	}
	return p_v / length;
}

} // namespace

void SoccerBall::_bind_methods() {
	ClassDB::bind_method(D_METHOD("kick", "impulse"), &SoccerBall::kick);
	ClassDB::bind_method(D_METHOD("reset_to_center"), &SoccerBall::reset_to_center);
	ADD_SIGNAL(MethodInfo("goal_scored"));
}

void SoccerBall::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			build_ball();
			set_physics_process(true);
		} break;
	}
}

void SoccerBall::build_ball() {
	set_mass(MASS);
	// A fast ball can cross more than its own width in one tick; continuous detection catches hits
	// that would fall between two steps.
	set_use_continuous_collision_detection(true);
	Ref<PhysicsMaterial> material;
	material.instantiate();
	material->set_bounce(0.72f);
	material->set_friction(0.38f);
	set_physics_material_override(material);

	add_collision_shape(this, "Col", sphere_shape(RADIUS), Vector3());

	Ref<SphereMesh> mesh;
	mesh.instantiate();
	mesh->set_radius(RADIUS);
	mesh->set_height(2.0f * RADIUS);
	mesh->set_radial_segments(48);
	mesh->set_rings(24);
	MeshInstance3D *body = memnew(MeshInstance3D);
	body->set_mesh(mesh);
	const String shader_path = "res://assets/soccer_ball.gdshader";
	ResourceLoader *loader = ResourceLoader::get_singleton();
	Ref<Shader> shader;
	// The ball still gets a plain off-white material when the shader is absent or fails to load.
	if (loader && loader->exists(shader_path, "")) {
		shader = Ref<Shader>(Object::cast_to<Shader>(loader->load(shader_path, "", ResourceLoader::CACHE_MODE_REUSE).ptr()));
	}
	if (shader.is_valid()) {
		Ref<ShaderMaterial> look;
		look.instantiate();
		look->set_shader(shader);
		body->set_material_override(look);
	} else {
		Ref<StandardMaterial3D> look;
		look.instantiate();
		look->set_albedo(Color(0.96f, 0.96f, 0.95f));
		body->set_material_override(look);
	}
	add_child(body);

	set_linear_damp(1.85f);
	set_angular_damp(2.3f);

	sfx = memnew(AudioStreamPlayer3D);
	sfx->set_unit_size(10.0f);
	sfx->set_max_distance(45.0f);
	sfx->set_bus("SFX");
	add_child(sfx);

	kick_stream = load_first_optional_sound({ audio_asset_path("soccer_kick.mp3"), audio_asset_path("zen_wood_drop.mp3") });
	bell_stream = load_optional_sound(audio_asset_path("zen_bell.mp3"));
}

// Callers check sfx and the stream first. A new sound cuts off the one still playing, and the
// pitch scale stays as it was last set.
void SoccerBall::_play(const Ref<AudioStream> &p_stream, float p_volume_db) {
	sfx->set_stream(p_stream);
	sfx->set_volume_db(p_volume_db);
	sfx->play();
}

bool SoccerBall::in_goal_band(const Vector3 &p_position) const {
	// These x bounds are fixed numbers around the goal lines at 60 - 24 = 36 and 60 + 24 = 84.
	// They do not follow pitch_center or pitch_half_x, so change them together; the z test does
	// follow the centre.
	const bool west = p_position.x > 33.8f && p_position.x < 36.2f;
	const bool east = p_position.x > 83.8f && p_position.x < 86.2f;
	return (west || east) && std::fabs(p_position.z - pitch_center.z) < 2.8f && p_position.y >= 0.1f && p_position.y <= 2.5f;
}

bool SoccerBall::is_outside_pitch(const Vector3 &p_position) const {
	// With the default pitch this means x below 34.8 or above 85.2. A ball deep in a goal, say at
	// x = 34.5, is therefore both out of the pitch and in the goal band. Height plays no part.
	return std::fabs(p_position.x - pitch_center.x) > pitch_half_x + OUT_MARGIN || std::fabs(p_position.z - pitch_center.z) > pitch_half_z + OUT_MARGIN;
}

bool SoccerBall::walk_in_impulse(const Vector3 &p_ball, const Vector3 &p_player, const Vector3 &p_velocity, const Vector3 &p_facing, Vector3 &r_impulse) {
	const float dx = p_ball.x - p_player.x;
	const float dz = p_ball.z - p_player.z;
	const float reach = std::sqrt(dx * dx + dz * dz);
	// Reach is measured on the ground plane, with height tested apart against a point 0.35 m above
	// the player's position. The negated form also rejects NaN, which fails every comparison.
	if (!(reach < KICK_REACH) || !(std::fabs(p_ball.y - (p_player.y + 0.35f)) < 0.9f)) {
		return false;
	}
	const float speed = p_velocity.length();
	Vector3 direction = normalized_or_zero(Vector3(dx, 0.08f * reach, dz));
	if (speed > 0.8f) {
		// At walking speed the facing outweighs the line from player to ball by four to one, so
		// the player can steer; the constant adds some lift.
		direction = normalized_or_zero(0.4f * direction + 1.6f * p_facing + Vector3(0.0f, 0.12f, 0.0f));
	}
	// At 3 m/s the impulse is 0.95 * 3 + 1.45 = 4.3, which gives the 0.43 kg ball 10 m/s. A
	// standing player still nudges it with 1.45.
	r_impulse = direction * (0.95f * speed + 1.45f);
	return true;
}

void SoccerBall::kick(const Vector3 &p_impulse) {
	apply_central_impulse(p_impulse);
	if (sfx && kick_stream.is_valid()) {
		_play(kick_stream, -2.0f);
	}
}

void SoccerBall::reset_to_center() {
	outside_time = 0.0f;
	// Both velocities are cleared, or the ball would roll on from the spot with its old motion.
	set_linear_velocity(Vector3());
	set_angular_velocity(Vector3());
	Transform3D transform = get_global_transform();
	transform.origin = pitch_center + Vector3(0.0f, 0.5f, 0.0f);
	set_global_transform(transform);
	if (sfx && bell_stream.is_valid()) {
		sfx->set_pitch_scale(1.4f);
		_play(bell_stream, -6.0f);
	}
}

void SoccerBall::_physics_process(double p_delta) {
	const float dt = float(p_delta);
	if (kick_cooldown > 0.0f) {
		kick_cooldown -= dt;
	}
	if (goal_cooldown > 0.0f) {
		goal_cooldown -= dt;
	}
	const Vector3 p = get_global_position();
	const Vector3 v = get_linear_velocity();

	if (kick_cooldown <= 0.0f) {
		if (Player *kicker = keep_neighbour(player, this, "Player", Lookup::CURRENT_SCENE)) {
			Vector3 impulse;
			if (walk_in_impulse(p, kicker->get_global_position(), kicker->get_velocity(), kicker->facing, impulse)) {
				apply_central_impulse(impulse);
				// Without this pause a player in reach would add an impulse on each tick.
				kick_cooldown = KICK_COOLDOWN;
				if (sfx && kick_stream.is_valid()) {
					const int k = std::rand();
					// k % 20 - 10 runs from -10 to 9, so the pitch varies between 1.05 and 1.24.
					sfx->set_pitch_scale(1.15f + 0.01f * float(k % 20 - 10));
					_play(kick_stream, -4.0f);
				}
			}
		}
	}

	if (is_outside_pitch(p)) {
		// A slow ball waits out OUT_RESET_TIME unless it has fallen; a fallen one goes back at
		// once, moving or not. Any other movement out here starts the wait again.
		if (v.length() < REST_SPEED) {
			outside_time += dt;
			if (outside_time >= OUT_RESET_TIME || p.y < FALLEN_Y) {
				reset_to_center();
			}
		} else if (p.y < FALLEN_Y) {
			outside_time += dt;
			reset_to_center();
		} else {
			outside_time = 0.0f;
		}
	} else {
		outside_time = 0.0f;
	}

	// A ball that stays in the band is held to one signal per GOAL_COOLDOWN.
	if (goal_cooldown <= 0.0f && in_goal_band(p)) {
		goal_cooldown = GOAL_COOLDOWN;
		emit_signal("goal_scored");
		if (sfx && bell_stream.is_valid()) {
			_play(bell_stream, 2.0f);
		}
	}
}

} // namespace godot
