/*
 * Builds the static bodies, collision shapes and sound players of interactables, and does the
 * arithmetic of their eased movement. Each node builder allocates a node, sets it up and adds it
 * to the given parent, which owns it from then on; the returned pointer is for further set-up. The
 * creak loaders give a null reference when there is no resource loader.
 */
#include "interactables/homestead_helpers.h"

#include "kit/clips.h"

#include <godot_cpp/classes/box_shape3d.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/variant/basis.hpp>
#include <godot_cpp/variant/transform3d.hpp>

#include <algorithm>

namespace godot {

// The slope is zero at both ends, so a movement starts and stops softly: 0.25 gives 0.0625 * 2.5 =
// 0.156. Nothing is clamped here; the caller keeps p_progress within 0 to 1.
float smoothstep_unit(float p_progress) {
	return p_progress * p_progress * (3.0f - 2.0f * p_progress);
}

// p_target only picks the direction and the clamp ends the movement, landing exactly on 0 or 1:
// 0.95 moved by 0.1 toward 1 gives 1.05, clamped to 1.
float hinge_step(float p_progress, float p_target, float p_step) {
	const float moved = p_target > p_progress ? p_progress + p_step : p_progress - p_step;
	return std::clamp(moved, 0.0f, 1.0f);
}

StaticBody3D *add_static_body(Node *p_parent, const char *p_name, const Vector3 &p_position) {
	StaticBody3D *body = memnew(StaticBody3D);
	body->set_name(p_name);
	body->set_position(p_position);
	p_parent->add_child(body);
	return body;
}

CollisionShape3D *add_collision_shape(Node *p_body, const char *p_name, const Ref<Shape3D> &p_shape, const Vector3 &p_position, const Vector3 &p_rotation) {
	CollisionShape3D *collision = memnew(CollisionShape3D);
	collision->set_name(p_name);
	collision->set_shape(p_shape);
	collision->set_transform(Transform3D(Basis::from_euler(p_rotation), p_position));
	p_body->add_child(collision);
	return collision;
}

CollisionShape3D *add_box_collision(Node *p_body, const Vector3 &p_size, const Vector3 &p_position) {
	Ref<BoxShape3D> shape;
	shape.instantiate();
	shape->set_size(p_size);
	return add_collision_shape(p_body, "Collision", shape, p_position);
}

AudioStreamPlayer3D *add_sfx_player(Node *p_parent, const char *p_name, float p_unit_size, float p_max_distance) {
	AudioStreamPlayer3D *player = memnew(AudioStreamPlayer3D);
	player->set_name(p_name);
	player->set_unit_size(p_unit_size);
	player->set_max_distance(p_max_distance);
	player->set_bus("SFX");
	p_parent->add_child(player);
	return player;
}

Ref<AudioStream> load_open_creak(const char *p_own_file) {
	if (!ResourceLoader::get_singleton()) {
		return Ref<AudioStream>();
	}
	return load_first_optional_sound({ audio_asset_path(p_own_file), audio_asset_path("wood_creak_open.wav") });
}

Ref<AudioStream> load_close_creak() {
	if (!ResourceLoader::get_singleton()) {
		return Ref<AudioStream>();
	}
	return load_optional_sound(audio_asset_path("wood_creak_close.wav"));
}

} // namespace godot
