/*
 * Turns a table of rows into nodes under a set. The decor_ functions fill rows with plain data,
 * the chained setters adjust them, and decor_row hands out the index by which later rows refer to
 * earlier ones. build_decor_set then walks the table once, recording each row's node, mesh and
 * material under its index in a DecorBuild that lives only for that walk, so a row can point only
 * backwards. The lamp and candle sets run this build at READY and afterwards animate just the
 * flame whose pointer the table filled in.
 */
#include "props/decor_set.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/sky_cycle.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/plane_mesh.hpp>
#include <godot_cpp/classes/primitive_mesh.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>

#include <cmath>

namespace godot {

namespace {

// Fields not passed here keep the struct's defaults, among them 0 segments, 1 ring and the POSED
// placement, so the builders of round shapes set segments themselves afterwards.
DecorPiece make_piece(DecorShape p_shape, DecorFinish p_finish, const Vector3 &p_dims, const Color &p_color, const Vector3 &p_position) {
	DecorPiece piece;
	piece.shape = p_shape;
	piece.finish = p_finish;
	piece.dims = p_dims;
	piece.color = p_color;
	piece.position = p_position;
	return piece;
}

// Reads dims by shape, so the same three numbers mean different things in each case. BOX has no
// case of its own and lands in the default, as does a TOON_BOX row that is drawn through
// instances.
Ref<PrimitiveMesh> make_piece_mesh(const DecorPiece &p_piece) {
	switch (p_piece.shape) {
		case DecorShape::CYLINDER:
			return make_cylinder_mesh(p_piece.dims.x, p_piece.dims.y, p_piece.dims.z, p_piece.segments, p_piece.rings);
		case DecorShape::SPHERE:
			return make_sphere_mesh(p_piece.dims.x, p_piece.dims.y, p_piece.segments, p_piece.rings);
		case DecorShape::TORUS:
			return make_torus_mesh(p_piece.dims.x, p_piece.dims.y, p_piece.segments, p_piece.rings);
		case DecorShape::PLANE: {
			Ref<PlaneMesh> plane;
			plane.instantiate();
			plane->set_size(Vector2(p_piece.dims.x, p_piece.dims.y));
			return plane;
		}
		default:
			return make_box_mesh(p_piece.dims);
	}
}

// TOON, BARE and GLOW return early because they don't start from a plain standard material. The
// other finishes share one that already carries the row's colour, and the second switch adds only
// what sets each apart.
Ref<Material> make_piece_material(const DecorPiece &p_piece, const Ref<Shader> &p_shader) {
	switch (p_piece.finish) {
		case DecorFinish::TOON:
			return make_toon_material(p_shader, p_piece.color, p_piece.rim);
		case DecorFinish::BARE:
			// A null material is a valid answer: piece_mesh then leaves the mesh without one and
			// the engine draws its default.
			return Ref<Material>();
		case DecorFinish::GLOW: {
			Ref<StandardMaterial3D> glow = make_fade_material(p_piece.color);
			glow->set_blend_mode(BaseMaterial3D::BLEND_MODE_ADD);
			return glow;
		}
		default:
			break;
	}
	Ref<StandardMaterial3D> material;
	material.instantiate();
	material->set_albedo(p_piece.color);
	switch (p_piece.finish) {
		case DecorFinish::GLASS:
			material->set_transparency(BaseMaterial3D::TRANSPARENCY_ALPHA);
			material->set_roughness(p_piece.roughness);
			break;
		case DecorFinish::FLAME:
			material->set_shading_mode(BaseMaterial3D::SHADING_MODE_UNSHADED);
			// Unshaded takes the flame out of the scene's lighting, and without this flag fog
			// would still tint it.
			material->set_flag(BaseMaterial3D::FLAG_DISABLE_FOG, true);
			break;
		case DecorFinish::MIRROR:
			material->set_metallic(0.8f);
			material->set_roughness(0.08f);
			break;
		case DecorFinish::NET:
			material->set_transparency(BaseMaterial3D::TRANSPARENCY_ALPHA);
			// Culling is off because the net is an open shape seen through itself: with back faces
			// culled, its far side would vanish.
			material->set_cull_mode(BaseMaterial3D::CULL_DISABLED);
			break;
		case DecorFinish::SHEET:
			material->set_cull_mode(BaseMaterial3D::CULL_DISABLED);
			break;
		default:
			break;
	}
	return material;
}

// What the rows built so far leave for the rows after them.
struct DecorBuild {
	// Held here so that each toon row uses the same shader resource instead of loading its own.
	Ref<Shader> shader;
	// The three lists are indexed by table row. While row i is being built, meshes and materials
	// already hold its own empty entry but nodes holds only rows 0 to i - 1, so a pivot must stand
	// above whatever hangs from it.
	std::vector<Node3D *> nodes;
	std::vector<Ref<Mesh>> meshes;
	std::vector<Ref<Material>> materials;
};

// The row's own mesh wearing its material, or the mesh or material of the earlier row it names; both
// are recorded for the rows after it.
Ref<Mesh> piece_mesh(const DecorPiece &p_piece, DecorBuild &r_build) {
	// mesh_of wins over material_of and over the row's own shape and finish. The material sits on
	// the mesh itself, so sharing the mesh shares both. The named row must have been built through
	// this function, since rows made by add_toon_box, add_toon_sphere, add_candle_flame or
	// add_pivot leave their entries null.
	if (p_piece.mesh_of >= 0) {
		r_build.materials.back() = r_build.materials[p_piece.mesh_of];
		r_build.meshes.back() = r_build.meshes[p_piece.mesh_of];
		return r_build.meshes.back();
	}
	Ref<PrimitiveMesh> mesh = make_piece_mesh(p_piece);
	const Ref<Material> material = p_piece.material_of >= 0 ? r_build.materials[p_piece.material_of] : make_piece_material(p_piece, r_build.shader);
	if (material.is_valid()) {
		mesh->set_material(material);
	}
	// back() is this row's entry, which build_pieces appended just before. A borrowed material is
	// recorded here too, so a third row may name either of the first two and get the same one.
	r_build.materials.back() = material;
	r_build.meshes.back() = mesh;
	return r_build.meshes.back();
}

// Instances are tested before the shape, so a row with transforms becomes a multimesh whatever its
// shape, and its own position, rotation and scale are not read. Next come the shapes with a helper
// or node of their own. What is left becomes a MeshInstance3D with a mesh from piece_mesh.
Node3D *build_piece(Node3D *p_parent, const DecorPiece &p_piece, DecorBuild &r_build) {
	if (!p_piece.instances.empty()) {
		const Ref<MultiMesh> multimesh = make_transform_multimesh(piece_mesh(p_piece, r_build), static_cast<int32_t>(p_piece.instances.size()));
		for (size_t i = 0; i < p_piece.instances.size(); i++) {
			multimesh->set_instance_transform(static_cast<int32_t>(i), p_piece.instances[i]);
		}
		return add_multimesh_node(p_parent, p_piece.name, multimesh);
	}
	switch (p_piece.shape) {
		case DecorShape::TOON_BOX:
			return add_toon_box(p_parent, r_build.shader, p_piece.dims, p_piece.position, p_piece.color, p_piece.rotation);
		case DecorShape::TOON_BALL: {
			// Only dims.x, the radius, is used on this path.
			MeshInstance3D *ball = add_toon_sphere(p_parent, r_build.shader, p_piece.position, p_piece.color, p_piece.dims.x);
			// The order of these two calls doesn't matter: Node3D composes its basis as rotation
			// times scale, so the ball is stretched along its own axes first and turned
			// afterwards.
			if (p_piece.scale != Vector3(1, 1, 1)) {
				ball->set_scale(p_piece.scale);
			}
			if (p_piece.rotation != Vector3()) {
				ball->set_rotation(p_piece.rotation);
			}
			return ball;
		}
		case DecorShape::CANDLE:
			return add_candle_flame(p_parent, p_piece.dims.x, p_piece.dims.y, p_piece.position);
		case DecorShape::PIVOT: {
			Node3D *pivot = add_pivot(p_parent, p_piece.name, p_piece.position);
			if (p_piece.rotation != Vector3()) {
				pivot->set_rotation(p_piece.rotation);
			}
			return pivot;
		}
		case DecorShape::NODE:
			// From here the parent owns the node. It must not have a parent yet, so a table with
			// such a row can be built only once.
			p_parent->add_child(p_piece.node);
			return p_piece.node;
		default:
			break;
	}
	MeshInstance3D *node = memnew(MeshInstance3D);
	node->set_mesh(piece_mesh(p_piece, r_build));
	if (p_piece.place == DecorPlace::POSED) {
		node->set_transform(posed_transform(p_piece.rotation, p_piece.scale, p_piece.position));
	} else {
		// Setting the angles directly keeps them readable as given, whereas a full transform would
		// have them worked out again from its basis. The row's scale is not applied in this
		// branch.
		node->set_position(p_piece.position);
		node->set_rotation(p_piece.rotation);
	}
	p_parent->add_child(node);
	return node;
}

void build_pieces(Node3D *p_set, const std::vector<DecorPiece> &p_pieces, DecorBuild &r_build) {
	for (const DecorPiece &piece : p_pieces) {
		// The empty entries go in before the row is built because piece_mesh writes to back().
		// They are added for pivots and nodes as well, which keeps list positions equal to row
		// numbers.
		r_build.meshes.emplace_back();
		r_build.materials.emplace_back();
		Node3D *parent = piece.parent >= 0 ? r_build.nodes[piece.parent] : p_set;
		Node3D *node = build_piece(parent, piece, r_build);
		// Null for anything that isn't a MeshInstance3D, such as a pivot or a multimesh. For those
		// rows hidden has no effect and keep_mesh receives null, while keep_node still receives
		// the node.
		MeshInstance3D *mesh = Object::cast_to<MeshInstance3D>(node);
		if (piece.hidden && mesh) {
			mesh->set_visible(false);
			// The shadow setting stays off when the set later shows the piece, so a lit flame
			// never throws a shadow of its own mesh.
			mesh->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
		}
		if (piece.keep_mesh) {
			*piece.keep_mesh = mesh;
		}
		if (piece.keep_node) {
			*piece.keep_node = node;
		}
		r_build.nodes.push_back(node);
	}
}

} // namespace

// Each setter changes the row in place and returns it, so calls can be chained on a fresh builder
// result. The reference must be used within the same statement, as decor_row does by copying the
// row into the table.
DecorPiece &DecorPiece::on(int p_pivot) {
	parent = p_pivot;
	return *this;
}

DecorPiece &DecorPiece::kept_in(MeshInstance3D **r_node) {
	keep_mesh = r_node;
	return *this;
}

// A separate overload is needed because a MeshInstance3D ** does not convert to a Node3D **. The
// pointed-to member must outlive the build, which writes through the address.
DecorPiece &DecorPiece::kept_in(Node3D **r_node) {
	keep_node = r_node;
	return *this;
}

DecorPiece &DecorPiece::wearing(int p_row) {
	material_of = p_row;
	return *this;
}

DecorPiece &DecorPiece::with_rings(int p_rings) {
	rings = p_rings;
	return *this;
}

DecorPiece &DecorPiece::hide() {
	hidden = true;
	return *this;
}

// The answer is the index just filled, 0 for the first row. It stays right only as long as rows
// are appended: inserting or removing one above it would shift what on, wearing and mesh_of refer
// to.
int decor_row(std::vector<DecorPiece> &r_pieces, const DecorPiece &p_piece) {
	r_pieces.push_back(p_piece);
	return static_cast<int>(r_pieces.size()) - 1;
}

DecorPiece decor_box(const Vector3 &p_size, const Color &p_color, const Vector3 &p_position, const Vector3 &p_rotation) {
	DecorPiece piece = make_piece(DecorShape::TOON_BOX, DecorFinish::TOON, p_size, p_color, p_position);
	piece.rotation = p_rotation;
	return piece;
}

DecorPiece decor_block(const Vector3 &p_size, const Color &p_color, float p_rim, const Vector3 &p_position, const Vector3 &p_rotation, const Vector3 &p_scale) {
	DecorPiece piece = make_piece(DecorShape::BOX, DecorFinish::TOON, p_size, p_color, p_position);
	piece.rim = p_rim;
	piece.rotation = p_rotation;
	piece.scale = p_scale;
	return piece;
}

DecorPiece decor_ball(float p_radius, const Color &p_color, const Vector3 &p_position, const Vector3 &p_scale, const Vector3 &p_rotation) {
	DecorPiece piece = make_piece(DecorShape::TOON_BALL, DecorFinish::TOON, Vector3(p_radius, 2.0f * p_radius, 0), p_color, p_position);
	piece.scale = p_scale;
	piece.rotation = p_rotation;
	return piece;
}

DecorPiece decor_cylinder(float p_top, float p_bottom, float p_height, int p_segments, const Color &p_color, float p_rim, const Vector3 &p_position, const Vector3 &p_rotation, const Vector3 &p_scale) {
	DecorPiece piece = make_piece(DecorShape::CYLINDER, DecorFinish::TOON, Vector3(p_top, p_bottom, p_height), p_color, p_position);
	piece.segments = p_segments;
	piece.rim = p_rim;
	piece.rotation = p_rotation;
	piece.scale = p_scale;
	return piece;
}

DecorPiece decor_sphere(float p_radius, float p_height, int p_segments, int p_rings, const Color &p_color, float p_rim, const Vector3 &p_position, const Vector3 &p_scale) {
	DecorPiece piece = make_piece(DecorShape::SPHERE, DecorFinish::TOON, Vector3(p_radius, p_height, 0), p_color, p_position);
	piece.segments = p_segments;
	piece.rings = p_rings;
	piece.rim = p_rim;
	piece.scale = p_scale;
	return piece;
}

DecorPiece decor_torus(float p_inner, float p_outer, int p_rings, int p_ring_segments, const Color &p_color, float p_rim, const Vector3 &p_position, const Vector3 &p_rotation, const Vector3 &p_scale) {
	DecorPiece piece = make_piece(DecorShape::TORUS, DecorFinish::TOON, Vector3(p_inner, p_outer, 0), p_color, p_position);
	// A torus has no radial segments, so its ring count travels in segments and its ring segments
	// in rings, matching the order in which make_piece_mesh passes them on.
	piece.segments = p_rings;
	piece.rings = p_ring_segments;
	piece.rim = p_rim;
	piece.rotation = p_rotation;
	piece.scale = p_scale;
	return piece;
}

DecorPiece decor_glass(float p_top, float p_bottom, float p_height, int p_segments, const Color &p_albedo, const Vector3 &p_position) {
	DecorPiece piece = make_piece(DecorShape::CYLINDER, DecorFinish::GLASS, Vector3(p_top, p_bottom, p_height), p_albedo, p_position);
	piece.segments = p_segments;
	return piece;
}

DecorPiece decor_jar(float p_top, float p_bottom, float p_height, int p_segments, const Color &p_albedo, const Vector3 &p_position, float p_roughness, const Vector3 &p_rotation) {
	DecorPiece piece = decor_glass(p_top, p_bottom, p_height, p_segments, p_albedo, p_position);
	piece.roughness = p_roughness;
	piece.rotation = p_rotation;
	// TURNED makes the jar keep these exact angles. A plain decor_glass stays POSED, and with no
	// rotation the two placements agree.
	piece.place = DecorPlace::TURNED;
	return piece;
}

DecorPiece decor_flame(float p_radius, float p_height, const Vector3 &p_position) {
	DecorPiece piece = make_piece(DecorShape::SPHERE, DecorFinish::FLAME, Vector3(p_radius, p_height, 0), Color(1.0f, 0.74f, 0.3f), p_position);
	piece.segments = 5;
	piece.rings = 3;
	// update_decor_lamp switches the visibility each frame, so the flame stays dark until the
	// first frame has looked at the sky.
	piece.hidden = true;
	return piece;
}

DecorPiece decor_candle(float p_bottom_radius, float p_height, const Vector3 &p_position) {
	// The finish and the empty colour are placeholders here: build_piece hands only the two dims
	// and the position to add_candle_flame.
	return make_piece(DecorShape::CANDLE, DecorFinish::FLAME, Vector3(p_bottom_radius, p_height, 0), Color(), p_position);
}

DecorPiece decor_mirror(const Vector3 &p_size, const Color &p_albedo, const Vector3 &p_position) {
	return make_piece(DecorShape::BOX, DecorFinish::MIRROR, p_size, p_albedo, p_position);
}

DecorPiece decor_net(float p_top, float p_bottom, float p_height, int p_segments, const Color &p_albedo, const Vector3 &p_position, const Vector3 &p_rotation) {
	DecorPiece piece = make_piece(DecorShape::CYLINDER, DecorFinish::NET, Vector3(p_top, p_bottom, p_height), p_albedo, p_position);
	piece.segments = p_segments;
	piece.rotation = p_rotation;
	return piece;
}

DecorPiece decor_sheet(float p_width, float p_depth, const Color &p_albedo, const Vector3 &p_position, const Vector3 &p_rotation) {
	DecorPiece piece = make_piece(DecorShape::PLANE, DecorFinish::SHEET, Vector3(p_width, p_depth, 0), p_albedo, p_position);
	piece.rotation = p_rotation;
	piece.place = DecorPlace::TURNED;
	return piece;
}

DecorPiece decor_pivot(const char *p_name, const Vector3 &p_position, const Vector3 &p_rotation) {
	DecorPiece piece = make_piece(DecorShape::PIVOT, DecorFinish::TOON, Vector3(), Color(), p_position);
	// Only the pointer is stored, so the text must live until the set is built. A string literal
	// does.
	piece.name = p_name;
	piece.rotation = p_rotation;
	return piece;
}

DecorPiece decor_multi(const char *p_name, DecorPiece p_mesh, std::vector<Transform3D> p_instances) {
	p_mesh.name = p_name;
	p_mesh.instances = std::move(p_instances);
	return p_mesh;
}

// The default row only carries the name and the transforms; its shape and finish go unread once
// mesh_of is set. The list must hold at least one transform, since build_piece recognises a
// multimesh row by its instances.
DecorPiece decor_multi(const char *p_name, int p_mesh_row, std::vector<Transform3D> p_instances) {
	DecorPiece piece = decor_multi(p_name, DecorPiece(), std::move(p_instances));
	piece.mesh_of = p_mesh_row;
	return piece;
}

DecorPiece decor_bare_box(const Vector3 &p_size) {
	return make_piece(DecorShape::BOX, DecorFinish::BARE, p_size, Color(), Vector3());
}

DecorPiece decor_glow(float p_radius, float p_height, int p_segments, int p_rings, const Color &p_albedo, const Vector3 &p_position) {
	DecorPiece piece = make_piece(DecorShape::SPHERE, DecorFinish::GLOW, Vector3(p_radius, p_height, 0), p_albedo, p_position);
	piece.segments = p_segments;
	piece.rings = p_rings;
	piece.place = DecorPlace::TURNED;
	return piece;
}

std::vector<Transform3D> decor_poses(const std::vector<DecorPose> &p_poses) {
	std::vector<Transform3D> instances;
	for (const DecorPose &pose : p_poses) {
		instances.push_back(posed_transform(pose.rotation, pose.scale, pose.origin));
	}
	return instances;
}

DecorPiece decor_node(Node3D *p_node) {
	DecorPiece piece;
	piece.shape = DecorShape::NODE;
	piece.node = p_node;
	return piece;
}

void build_decor_set(Node3D *p_set, const std::vector<DecorPiece> &p_pieces, DecorStand p_stand) {
	DecorBuild build;
	build.shader = load_toon_shader();
	// Pieces are placed relative to the set, so moving the set to the ground carries the whole
	// table with it and no row needs the terrain height.
	if (p_stand == DecorStand::ON_GROUND) {
		snap_to_ground(p_set, Lookup::FROM_ROOT);
	}
	build_pieces(p_set, p_pieces, build);
}

void build_turned_decor_set(Node3D *p_set, const std::vector<DecorPiece> &p_pieces, float p_yaw) {
	p_set->set_rotation(Vector3(0, p_yaw, 0));
	build_decor_set(p_set, p_pieces, DecorStand::AS_PLACED);
}

bool update_decor_lamp(Node3D *p_set, MeshInstance3D *p_flame, NodeRef<SkyCycle> &r_sky, float p_time, float p_omega1, float p_omega2) {
	const SkyCycle *sky = keep_neighbour(r_sky, p_set, "SkyCycle", Lookup::FROM_ROOT);
	// For example 0.25 and 0.75 are lit, while 0.26, 0.5 and 0.74 are not.
	const bool on = sky && (sky->time_of_day < 0.26f || sky->time_of_day > 0.74f);
	if (p_flame) {
		p_flame->set_visible(on);
		// b stays between 0.63 and 1.07 and is 0.85 at time 0, which gives a scale of (0.68, 0.85,
		// 0.68). It never reaches zero, so the basis stays invertible.
		const float b = 0.85f + 0.15f * std::sin(p_omega1 * p_time) + 0.07f * std::sin(p_omega2 * p_time);
		p_flame->set_scale(Vector3(0.8f * b, b, 0.8f * b));
	}
	return on;
}

void DecorLampSet::notify(Node3D *p_set, int p_what, MeshInstance3D *&r_flame, NodeRef<SkyCycle> &r_sky, float &r_time, bool &r_lamp_on) const {
	switch (p_what) {
		case Node::NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			// pieces receives the address of the set's own flame member, and the build writes the
			// node there through keep_mesh. From then on each PROCESS reads that same member.
			build_decor_set(p_set, pieces(&r_flame), DecorStand::ON_GROUND);
			// PROCESS arrives only once this is switched on, so in the editor, where the early
			// return skips it, neither the clock nor the lamp runs.
			p_set->set_process(true);
		} break;
		case Node::NOTIFICATION_PROCESS: {
			r_time += static_cast<float>(p_set->get_process_delta_time());
			r_lamp_on = update_decor_lamp(p_set, r_flame, r_sky, r_time, omega1, omega2);
		} break;
		default:
			break;
	}
}

Vector3 DecorCandleSet::flame_scale(float p_clock) const {
	return candle_flicker(p_clock, slow, fast);
}

// Works like the lamp set's notify but without a sky: the flame is never hidden here, and only its
// scale changes. The null check covers a table that kept no flame.
void DecorCandleSet::notify(Node3D *p_set, int p_what, MeshInstance3D *&r_flame, float &r_clock) const {
	switch (p_what) {
		case Node::NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			build_turned_decor_set(p_set, pieces(&r_flame), yaw);
			p_set->set_process(true);
		} break;
		case Node::NOTIFICATION_PROCESS: {
			r_clock += static_cast<float>(p_set->get_process_delta_time());
			if (r_flame) {
				r_flame->set_scale(flame_scale(r_clock));
			}
		} break;
		default:
			break;
	}
}

} // namespace godot
