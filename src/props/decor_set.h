#pragma once

#include "kit/node_ref.h"

#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/shader.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/transform3d.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <vector>

namespace godot {

class SkyCycle;

// How every still life is made: a set is its table of pieces, laid out once at READY in table order.
// A piece hangs from the set or from a pivot row above it; the pieces a set moves afterwards (a flame, a
// swaying pivot, a rising water line) are kept in the set's own members as they are built. The two sets
// with a lamp light its flame by night and let it flicker.

// Every still life answers this to get_item_types.
constexpr int DECOR_ITEM_TYPES = 5;

enum class DecorShape {
	TOON_BOX, // through add_toon_box
	TOON_BALL, // through add_toon_sphere, then scaled and turned where the row says so
	BOX,
	CYLINDER,
	SPHERE,
	TORUS,
	PLANE,
	CANDLE, // through add_candle_flame
	PIVOT, // a named Node3D for later rows to hang from, turned where the row says so
	NODE, // a node the set made itself, added at this point of the order
};

// How a mesh piece is placed: by one transform of its angles and scale, or (as add_material_mesh places
// a piece) moved and then turned by its angles, which it keeps as given.
enum class DecorPlace {
	POSED,
	TURNED,
};

enum class DecorFinish {
	TOON,
	GLASS, // see-through, lit, the row's roughness
	FLAME, // unshaded glow, hidden until the lamp lights it, no shadow
	MIRROR, // metallic 0.8, roughness 0.08
	NET, // see-through from both faces
	SHEET, // lit, seen from both faces
	GLOW, // a fading glow added onto what is behind it
	BARE, // the engine's default material
};

// One row of a set's table. dims by shape: a box's full extents; a cylinder's top radius, bottom radius
// and height; a sphere's radius and height; a torus's inner and outer radius; a plane's width and depth;
// a ball's radius in x; a candle's bottom radius and height. segments are the radial segments (a
// torus's rings), rings the sphere's rings (a torus's ring segments).
struct DecorPiece {
	DecorShape shape = DecorShape::TOON_BOX;
	DecorFinish finish = DecorFinish::TOON;
	Vector3 dims;
	int segments = 0;
	int rings = 1;
	Color color;
	float rim = 0.35f;
	float roughness = 0.15f;
	Vector3 position;
	Vector3 rotation;
	Vector3 scale = Vector3(1, 1, 1);
	DecorPlace place = DecorPlace::POSED;
	// The row of the pivot it hangs from; -1 for the set itself.
	int parent = -1;
	// Drawn with the mesh (and so the material) of that earlier row instead of its own; -1 for its own.
	int mesh_of = -1;
	// Wears the material of that earlier row instead of its own; -1 for its own.
	int material_of = -1;
	// Hidden and casting no shadow until the set shows it.
	bool hidden = false;
	// A pivot's name, or a multimesh's: a row with instances draws its mesh once per transform.
	const char *name = "";
	std::vector<Transform3D> instances;
	// A NODE row's node.
	Node3D *node = nullptr;
	// Where the set keeps the built node.
	MeshInstance3D **keep_mesh = nullptr;
	Node3D **keep_node = nullptr;

	DecorPiece &on(int p_pivot);
	DecorPiece &kept_in(MeshInstance3D **r_node);
	DecorPiece &kept_in(Node3D **r_node);
	DecorPiece &wearing(int p_row);
	DecorPiece &with_rings(int p_rings);
	DecorPiece &hide();
};

// Appends p_piece and answers its row, for the rows that hang from it or share its mesh.
int decor_row(std::vector<DecorPiece> &r_pieces, const DecorPiece &p_piece);

DecorPiece decor_box(const Vector3 &p_size, const Color &p_color, const Vector3 &p_position, const Vector3 &p_rotation = Vector3());
// A toon box through the general path: its own rim, turned and scaled.
DecorPiece decor_block(const Vector3 &p_size, const Color &p_color, float p_rim, const Vector3 &p_position, const Vector3 &p_rotation = Vector3(), const Vector3 &p_scale = Vector3(1, 1, 1));
// A ball is scaled first, then turned: a leaf or a loaf.
DecorPiece decor_ball(float p_radius, const Color &p_color, const Vector3 &p_position, const Vector3 &p_scale = Vector3(1, 1, 1), const Vector3 &p_rotation = Vector3());
DecorPiece decor_cylinder(float p_top, float p_bottom, float p_height, int p_segments, const Color &p_color, float p_rim, const Vector3 &p_position, const Vector3 &p_rotation = Vector3(), const Vector3 &p_scale = Vector3(1, 1, 1));
DecorPiece decor_sphere(float p_radius, float p_height, int p_segments, int p_rings, const Color &p_color, float p_rim, const Vector3 &p_position, const Vector3 &p_scale = Vector3(1, 1, 1));
DecorPiece decor_torus(float p_inner, float p_outer, int p_rings, int p_ring_segments, const Color &p_color, float p_rim, const Vector3 &p_position, const Vector3 &p_rotation, const Vector3 &p_scale = Vector3(1, 1, 1));
// Lamp glass: p_albedo carries its alpha.
DecorPiece decor_glass(float p_top, float p_bottom, float p_height, int p_segments, const Color &p_albedo, const Vector3 &p_position);
// A jar or bottle of glass, honey or water, turned by its own angles: p_albedo carries its alpha.
DecorPiece decor_jar(float p_top, float p_bottom, float p_height, int p_segments, const Color &p_albedo, const Vector3 &p_position, float p_roughness = 0.15f, const Vector3 &p_rotation = Vector3());
DecorPiece decor_flame(float p_radius, float p_height, const Vector3 &p_position);
DecorPiece decor_candle(float p_bottom_radius, float p_height, const Vector3 &p_position);
DecorPiece decor_mirror(const Vector3 &p_size, const Color &p_albedo, const Vector3 &p_position);
DecorPiece decor_net(float p_top, float p_bottom, float p_height, int p_segments, const Color &p_albedo, const Vector3 &p_position, const Vector3 &p_rotation);
// A feather's vane or a paper sail.
DecorPiece decor_sheet(float p_width, float p_depth, const Color &p_albedo, const Vector3 &p_position, const Vector3 &p_rotation);
DecorPiece decor_pivot(const char *p_name, const Vector3 &p_position, const Vector3 &p_rotation = Vector3());
// A box in the engine's default material, for multimeshes.
DecorPiece decor_bare_box(const Vector3 &p_size);
// A lit ball that adds its colour onto what is behind it, fading by its alpha.
DecorPiece decor_glow(float p_radius, float p_height, int p_segments, int p_rings, const Color &p_albedo, const Vector3 &p_position);
// The mesh of p_mesh (a shape row; its position and turn are unused), or of the earlier row p_mesh_row,
// drawn once per transform.
DecorPiece decor_multi(const char *p_name, DecorPiece p_mesh, std::vector<Transform3D> p_instances);
DecorPiece decor_multi(const char *p_name, int p_mesh_row, std::vector<Transform3D> p_instances);
// A node the set made itself (an emitter among the pieces), added in its place in the order.
DecorPiece decor_node(Node3D *p_node);

// One instance of a multimesh row: scaled in its own axes, then turned by the Euler angles, then moved.
struct DecorPose {
	Vector3 scale;
	Vector3 rotation;
	Vector3 origin;
};
std::vector<Transform3D> decor_poses(const std::vector<DecorPose> &p_poses);

// Where a set stands: as the scene placed it, or on the terrain found from the root (without one the
// scene's height stays).
enum class DecorStand {
	AS_PLACED,
	ON_GROUND,
};

// The build every set shares: the toon shader held for the build, the stand, then the pieces in table
// order.
void build_decor_set(Node3D *p_set, const std::vector<DecorPiece> &p_pieces, DecorStand p_stand);
// For a set whose room fixes its facing: turned to p_yaw first, replacing the scene's turn.
void build_turned_decor_set(Node3D *p_set, const std::vector<DecorPiece> &p_pieces, float p_yaw);

// One frame of a lamp set: the sky looked for until found, the lamp on strictly before 0.26 or after 0.74
// of the day (off without a sky), the flame shown accordingly and scaled by its flicker
// b = 0.85 + 0.15·sin(ω1·t) + 0.07·sin(ω2·t), which runs while it is hidden too. Returns the lamp state.
bool update_decor_lamp(Node3D *p_set, MeshInstance3D *p_flame, NodeRef<SkyCycle> &r_sky, float p_time, float p_omega1, float p_omega2);

// A set on the ground with a lamp that burns by night: its table (which keeps the flame) and the two
// paces of the flame's flicker.
struct DecorLampSet {
	std::vector<DecorPiece> (*pieces)(MeshInstance3D **r_flame);
	float omega1;
	float omega2;

	// The set's notification: built on the ground at READY (nothing in the editor), then each frame its
	// clock runs on and update_decor_lamp gives the lamp state.
	void notify(Node3D *p_set, int p_what, MeshInstance3D *&r_flame, NodeRef<SkyCycle> &r_sky, float &r_time, bool &r_lamp_on) const;
};

// The methods every lamp set binds.
template <class T>
void bind_decor_lamp_set() {
	ClassDB::bind_method(D_METHOD("get_item_types"), &T::get_item_types);
	ClassDB::bind_method(D_METHOD("get_lamp_on"), &T::get_lamp_on);
}

// A set lit by a candle that is never put out, its facing fixed by its room: its table (which keeps the
// flame), its yaw and the two paces of the flame's flicker.
struct DecorCandleSet {
	std::vector<DecorPiece> (*pieces)(MeshInstance3D **r_flame);
	float yaw;
	float slow;
	float fast;

	// The flame's scale at clock p_clock.
	Vector3 flame_scale(float p_clock) const;
	// The set's notification: built turned at READY (nothing in the editor), then each frame its clock
	// runs on and the flame takes its flicker.
	void notify(Node3D *p_set, int p_what, MeshInstance3D *&r_flame, float &r_clock) const;
};

// The methods every candle set binds.
template <class T>
void bind_decor_candle_set() {
	ClassDB::bind_method(D_METHOD("get_item_types"), &T::get_item_types);
	ClassDB::bind_method(D_METHOD("get_flame_on"), &T::get_flame_on);
}

} // namespace godot
