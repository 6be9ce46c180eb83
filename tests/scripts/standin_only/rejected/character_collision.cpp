// expect: Collision
// The engine's own record of a contact; the binding layer hands out KinematicCollision3D.
#include <godot_cpp/classes/character_body3d.hpp>

godot::Vector3 contact(const godot::CharacterBody3D::Collision &p_collision) {
	return p_collision.position;
}
