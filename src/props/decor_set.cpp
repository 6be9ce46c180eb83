#include "props/decor_set.h"

#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/sky_cycle.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/primitive_mesh.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>

#include <cmath>

namespace godot {

namespace {

DecorPiece make_piece(DecorShape p_shape, DecorFinish p_finish, const Vector3 &p_dims, const Color &p_color, const Vector3 &p_position) {
	DecorPiece piece;
	piece.shape = p_shape;
	piece.finish = p_finish;
	piece.dims = p_dims;
	piece.color = p_color;
	piece.position = p_position;
	return piece;
}

Ref<PrimitiveMesh> make_piece_mesh(const DecorPiece &p_piece) {
	switch (p_piece.shape) {
		case DecorShape::CYLINDER:
			return make_cylinder_mesh(p_piece.dims.x, p_piece.dims.y, p_piece.dims.z, p_piece.segments, 1);
		case DecorShape::SPHERE:
			return make_sphere_mesh(p_piece.dims.x, p_piece.dims.y, p_piece.segments, p_piece.rings);
		case DecorShape::TORUS:
			return make_torus_mesh(p_piece.dims.x, p_piece.dims.y, p_piece.segments, p_piece.rings);
		default:
			return make_box_mesh(p_piece.dims);
	}
}

Ref<Material> make_piece_material(const DecorPiece &p_piece, const Ref<Shader> &p_shader) {
	if (p_piece.finish == DecorFinish::TOON) {
		return make_toon_material(p_shader, p_piece.color, p_piece.rim);
	}
	Ref<StandardMaterial3D> material;
	material.instantiate();
	material->set_albedo(p_piece.color);
	switch (p_piece.finish) {
		case DecorFinish::GLASS:
			material->set_transparency(BaseMaterial3D::TRANSPARENCY_ALPHA);
			material->set_roughness(0.15f);
			break;
		case DecorFinish::FLAME:
			material->set_shading_mode(BaseMaterial3D::SHADING_MODE_UNSHADED);
			material->set_flag(BaseMaterial3D::FLAG_DISABLE_FOG, true);
			break;
		case DecorFinish::MIRROR:
			material->set_metallic(0.8f);
			material->set_roughness(0.08f);
			break;
		case DecorFinish::NET:
			material->set_transparency(BaseMaterial3D::TRANSPARENCY_ALPHA);
			material->set_cull_mode(BaseMaterial3D::CULL_DISABLED);
			break;
		default:
			break;
	}
	return material;
}

} // namespace

DecorPiece decor_box(const Vector3 &p_size, const Color &p_color, const Vector3 &p_position, const Vector3 &p_rotation) {
	DecorPiece piece = make_piece(DecorShape::TOON_BOX, DecorFinish::TOON, p_size, p_color, p_position);
	piece.rotation = p_rotation;
	return piece;
}

DecorPiece decor_ball(float p_radius, const Color &p_color, const Vector3 &p_position) {
	return make_piece(DecorShape::TOON_BALL, DecorFinish::TOON, Vector3(p_radius, 2.0f * p_radius, 0), p_color, p_position);
}

DecorPiece decor_cylinder(float p_top, float p_bottom, float p_height, int p_segments, const Color &p_color, float p_rim, const Vector3 &p_position, const Vector3 &p_rotation) {
	DecorPiece piece = make_piece(DecorShape::CYLINDER, DecorFinish::TOON, Vector3(p_top, p_bottom, p_height), p_color, p_position);
	piece.segments = p_segments;
	piece.rim = p_rim;
	piece.rotation = p_rotation;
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

DecorPiece decor_flame(float p_radius, float p_height, const Vector3 &p_position) {
	DecorPiece piece = make_piece(DecorShape::SPHERE, DecorFinish::FLAME, Vector3(p_radius, p_height, 0), Color(1.0f, 0.74f, 0.3f), p_position);
	piece.segments = 5;
	piece.rings = 3;
	return piece;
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

MeshInstance3D *build_decor_set(Node3D *p_set, const std::vector<DecorPiece> &p_pieces, bool p_snap) {
	Ref<Shader> shader = load_toon_shader();
	if (p_snap) {
		snap_to_ground(p_set, Lookup::FROM_ROOT);
	}
	MeshInstance3D *flame = nullptr;
	MeshInstance3D *previous = nullptr;
	for (const DecorPiece &piece : p_pieces) {
		MeshInstance3D *node = nullptr;
		if (piece.shape == DecorShape::TOON_BOX) {
			node = add_toon_box(p_set, shader, piece.dims, piece.position, piece.color, piece.rotation);
		} else if (piece.shape == DecorShape::TOON_BALL) {
			node = add_toon_sphere(p_set, shader, piece.position, piece.color, piece.dims.x);
		} else {
			node = memnew(MeshInstance3D);
			if (piece.same_mesh && previous) {
				node->set_mesh(previous->get_mesh());
			} else {
				Ref<PrimitiveMesh> mesh = make_piece_mesh(piece);
				mesh->set_material(make_piece_material(piece, shader));
				node->set_mesh(mesh);
			}
			node->set_transform(Transform3D(Basis::from_euler(piece.rotation) * Basis::from_scale(piece.scale), piece.position));
			p_set->add_child(node);
		}
		if (piece.finish == DecorFinish::FLAME) {
			node->set_visible(false);
			node->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
			flame = node;
		}
		previous = node;
	}
	shader.unref();
	return flame;
}

bool update_decor_lamp(Node3D *p_set, MeshInstance3D *p_flame, NodeRef<SkyCycle> &r_sky, float p_time, float p_omega1, float p_omega2) {
	const SkyCycle *sky = keep_neighbour(r_sky, p_set, "SkyCycle", Lookup::FROM_ROOT);
	const bool on = sky && (sky->time_of_day < 0.26f || sky->time_of_day > 0.74f);
	if (p_flame) {
		p_flame->set_visible(on);
		const float b = 0.85f + 0.15f * std::sin(p_omega1 * p_time) + 0.07f * std::sin(p_omega2 * p_time);
		p_flame->set_scale(Vector3(0.8f * b, b, 0.8f * b));
	}
	return on;
}

} // namespace godot
