#pragma once

#include "node_ref.h"

#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/shader.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <vector>

namespace godot {

class SkyCycle;

// What the decor sets share: a set is laid out once at READY from its table of pieces, and the two sets
// with a lamp light its flame by night and let it flicker.

// Every decor set answers this to get_item_types.
constexpr int DECOR_ITEM_TYPES = 5;

enum class DecorShape {
	TOON_BOX, // through add_toon_box
	TOON_BALL, // through add_toon_sphere
	BOX,
	CYLINDER,
	SPHERE,
	TORUS,
};

enum class DecorFinish {
	TOON,
	GLASS, // see-through, roughness 0.15
	FLAME, // unshaded glow, hidden until the lamp lights it, no shadow
	MIRROR, // metallic 0.8, roughness 0.08
	NET, // see-through from both faces
};

// One row of a set's table. dims by shape: a box's full extents; a cylinder's top radius, bottom radius
// and height; a sphere's radius and height; a torus's inner and outer radius; a ball's radius in x.
// segments are the radial segments (a torus's rings), rings the sphere's rings (a torus's ring segments).
struct DecorPiece {
	DecorShape shape = DecorShape::TOON_BOX;
	DecorFinish finish = DecorFinish::TOON;
	Vector3 dims;
	int segments = 0;
	int rings = 1;
	Color color;
	float rim = 0.35f;
	Vector3 position;
	Vector3 rotation;
	Vector3 scale = Vector3(1, 1, 1);
	// Drawn with the previous row's mesh and material instead of its own.
	bool same_mesh = false;
};

DecorPiece decor_box(const Vector3 &p_size, const Color &p_color, const Vector3 &p_position, const Vector3 &p_rotation = Vector3());
DecorPiece decor_ball(float p_radius, const Color &p_color, const Vector3 &p_position);
DecorPiece decor_cylinder(float p_top, float p_bottom, float p_height, int p_segments, const Color &p_color, float p_rim, const Vector3 &p_position, const Vector3 &p_rotation = Vector3());
DecorPiece decor_sphere(float p_radius, float p_height, int p_segments, int p_rings, const Color &p_color, float p_rim, const Vector3 &p_position, const Vector3 &p_scale = Vector3(1, 1, 1));
DecorPiece decor_torus(float p_inner, float p_outer, int p_rings, int p_ring_segments, const Color &p_color, float p_rim, const Vector3 &p_position, const Vector3 &p_rotation, const Vector3 &p_scale = Vector3(1, 1, 1));
// Lamp glass: p_albedo carries its alpha.
DecorPiece decor_glass(float p_top, float p_bottom, float p_height, int p_segments, const Color &p_albedo, const Vector3 &p_position);
DecorPiece decor_flame(float p_radius, float p_height, const Vector3 &p_position);
DecorPiece decor_mirror(const Vector3 &p_size, const Color &p_albedo, const Vector3 &p_position);
DecorPiece decor_net(float p_top, float p_bottom, float p_height, int p_segments, const Color &p_albedo, const Vector3 &p_position, const Vector3 &p_rotation);

// The build every set shares: the toon shader held for the build, the ground snap when p_snap is set (the
// terrain found from the root; without it the scene's height stays), then the pieces in table order as
// children of p_set. Returns the flame's node, or null for a set without a lamp.
MeshInstance3D *build_decor_set(Node3D *p_set, const std::vector<DecorPiece> &p_pieces, bool p_snap);

// One frame of a lamp set: the sky looked for until found, the lamp on strictly before 0.26 or after 0.74
// of the day (off without a sky), the flame shown accordingly and scaled by its flicker
// b = 0.85 + 0.15·sin(ω1·t) + 0.07·sin(ω2·t), which runs while it is hidden too. Returns the lamp state.
bool update_decor_lamp(Node3D *p_set, MeshInstance3D *p_flame, NodeRef<SkyCycle> &r_sky, float p_time, float p_omega1, float p_omega2);

} // namespace godot
