#pragma once

#include <godot_cpp/classes/audio_stream.hpp>
#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/collision_shape3d.hpp>
#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/shape3d.hpp>
#include <godot_cpp/classes/static_body3d.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

// The smoothstep p²·(3 − 2p) of p in 0 … 1: the eased pose of a hinged part, the swell of a berry.
float smoothstep_unit(float p_progress);
// p_progress moved toward p_target by p_step and kept within 0 … 1.
float hinge_step(float p_progress, float p_target, float p_step);

// A named static body under p_parent at p_position.
StaticBody3D *add_static_body(Node *p_parent, const char *p_name, const Vector3 &p_position = Vector3());
// A named collision shape under p_body, placed by p_position and the Euler angles p_rotation (order YXZ).
CollisionShape3D *add_collision_shape(Node *p_body, const char *p_name, const Ref<Shape3D> &p_shape, const Vector3 &p_position, const Vector3 &p_rotation = Vector3());
// A box shape of full extent p_size in a collision shape "Collision" under p_body at p_position.
CollisionShape3D *add_box_collision(Node *p_body, const Vector3 &p_size, const Vector3 &p_position);

// A 3D player on the bus "SFX", added under p_parent.
AudioStreamPlayer3D *add_sfx_player(Node *p_parent, const char *p_name, float p_unit_size, float p_max_distance);

// The opening creak of a hinged part: p_own_file, else the shared wood creak; null when neither exists.
Ref<AudioStream> load_open_creak(const char *p_own_file);
// The shared closing creak; null when it does not exist.
Ref<AudioStream> load_close_creak();

} // namespace godot
