// The mountain stream: its water ribbon and plunge pool, the ice body that carries walkers in snow, the
// waterfall between the two runs, the bank boulders and the water sounds.

#include "world/terrain_builder.h"

#include "kit/clips.h"
#include "kit/collision.h"
#include "world/noise_meshes.h"
#include "world/scatter_materials.h"

#include <godot_cpp/classes/array_mesh.hpp>
#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/collision_shape3d.hpp>
#include <godot_cpp/classes/concave_polygon_shape3d.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/gradient.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/shader.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/classes/static_body3d.hpp>
#include <godot_cpp/classes/surface_tool.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

constexpr float STREAM_PI = 3.14159265358979f;
constexpr float STREAM_TAU = 6.28318530717959f;
// Equals the last entry of STREAM_CUMULATIVE. A stream position u from 0 to 1 becomes a length by
// multiplying with it, so u = 0.5 lies 54.03 along the stream.
constexpr float STREAM_TOTAL_LENGTH = 108.06f;

struct StreamVertex {
	float x;
	float y;
	float z;
};

// The water surface along the stream; the lengths are the rounded horizontal ones the bed is carved by,
// kept as constants so the ribbon rows land where the bed expects them.
constexpr StreamVertex TERRAIN_STREAM_STREAM_POINTS[7] = {
	{ 110.0f, 32.0f, 110.0f },
	{ 100.0f, 30.0f, 100.0f },
	{ 92.0f, 3.0f, 92.0f },
	{ 78.0f, 2.0f, 82.0f },
	{ 56.0f, 0.8f, 72.0f },
	{ 38.0f, -0.55f, 64.0f },
	{ 18.0f, -0.55f, 56.0f },
};
// Entry k is the distance in x and z between points k and k + 1: the first is √(10² + 10²) =
// 14.14. Height is left out, so the drop of 27 at the fall counts as only 11.31.
constexpr float STREAM_SEGMENT_LENGTHS[6] = { 14.14f, 11.31f, 17.2f, 24.17f, 19.7f, 21.54f };
// Running sums of the segment lengths, one per stream point. stream_point relies on entry k + 1
// being entry k plus segment k, and build_stream_ribbon repeats some of these values as literals,
// so moving a point means changing them together.
constexpr float STREAM_CUMULATIVE[7] = { 0.0f, 14.14f, 25.45f, 42.65f, 66.82f, 86.52f, 108.06f };

// A boulder's place, size and Euler angles in radians. It has no y, because the height is read
// from the terrain when the boulder is built.
struct BoulderRecord {
	float x;
	float z;
	float scale;
	float rx;
	float ry;
	float rz;
};

constexpr BoulderRecord STREAM_BOULDERS[11] = {
	{ 98.2f, 102.2f, 1.8f, 0.2f, 0.8f, 0.1f },
	{ 102.2f, 98.2f, 1.8f, -0.1f, -0.7f, 0.2f },
	{ 85.5f, 93.5f, 2.6f, 0.1f, 0.6f, 0.0f },
	{ 93.5f, 85.5f, 2.6f, 0.0f, -0.8f, 0.2f },
	{ 97.8f, 87.5f, 2.2f, -0.2f, 1.2f, 0.0f },
	{ 87.5f, 97.8f, 2.2f, 0.1f, -1.0f, 0.1f },
	{ 79.0f, 89.0f, 1.8f, 0.0f, 0.5f, 0.0f },
	{ 73.5f, 74.5f, 1.9f, 0.2f, -0.4f, 0.1f },
	{ 61.0f, 80.5f, 1.7f, 0.1f, 0.8f, -0.2f },
	{ 53.8f, 63.8f, 1.4f, -0.1f, 0.3f, 0.2f },
	{ 39.0f, 68.5f, 1.6f, 0.0f, -0.6f, 0.1f },
};

struct StreamSound {
	const char *name;
	Vector3 position;
	float unit_size;
	float max_distance;
	float volume_db;
	const char *file;
};

// Horizontal direction from the crest towards the pool, and across the fall.
const Vector3 FALL_OUT = Vector3(-0.7071f, 0.0f, -0.7071f);
// Perpendicular to FALL_OUT, since their products cancel: -0.5 + 0.5 = 0. Widths laid along it
// therefore never push the sheet towards or away from the rock.
const Vector3 FALL_ACROSS = Vector3(0.7071f, 0.0f, -0.7071f);

// Gives a null reference when the file is missing or holds something other than a shader. Checking
// exists first keeps a missing file from reaching load at all.
Ref<Shader> terrain_stream_load_shader(const char *p_path) {
	ResourceLoader *loader = ResourceLoader::get_singleton();
	if (!loader || !loader->exists(p_path)) {
		return Ref<Shader>();
	}
	return Ref<Shader>(Object::cast_to<Shader>(loader->load(p_path, "", ResourceLoader::CACHE_MODE_REUSE).ptr()));
}

// SurfaceTool stamps the current UV onto the next vertex added, so the UV has to be set first.
void add_vertex(const Ref<SurfaceTool> &p_st, const Vector3 &p_position, float p_u, float p_v) {
	p_st->set_uv(Vector2(p_u, p_v));
	p_st->add_vertex(p_position);
}

// The parent owns the returned node. The material goes on as an override, so the mesh itself
// carries none and can also serve as the source of a collision shape.
MeshInstance3D *add_water_mesh(Node *p_parent, const char *p_name, const Ref<Mesh> &p_mesh, const Ref<Material> &p_material) {
	MeshInstance3D *instance = memnew(MeshInstance3D);
	instance->set_name(p_name);
	instance->set_mesh(p_mesh);
	instance->set_material_override(p_material);
	instance->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
	p_parent->add_child(instance);
	return instance;
}

// One run of the ribbon: rows over arc lengths p_start .. p_start + p_span; the lower run widens and sinks
// into the lake over its last quarter so it has no visible end.
void add_ribbon_run(const Ref<SurfaceTool> &p_st, float p_start, float p_span, int p_rows, bool p_widen_at_mouth) {
	Vector3 prev_left;
	Vector3 prev_right;
	for (int i = 0; i <= p_rows; i++) {
		float s = p_start + p_span * float(i) / float(p_rows);
		float u = s / STREAM_TOTAL_LENGTH;
		Vector3 c = TerrainBuilder::stream_point(u);
		// The flow direction comes from a point 0.012 further on, about 1.3 in length. The clamp
		// keeps that point on the stream near its end.
		Vector3 ahead = TerrainBuilder::stream_point(std::min(u + 0.012f, 1.0f));
		float dx = ahead.x - c.x;
		float dz = ahead.z - c.z;
		// Close to the end the two points can coincide, and dividing by their distance would give
		// NaN. Below a distance of 0.01 a fixed downstream direction is used instead.
		if (dx * dx + dz * dz < 0.0001f) {
			dx = -1.0f;
			dz = -0.6f;
		}
		float length = std::sqrt(dx * dx + dz * dz);
		dx /= length;
		dz /= length;
		// Half the width, because the side vector is both added to and subtracted from the centre:
		// the ribbon is 6.5 wide.
		float w = 3.25f;
		if (p_widen_at_mouth) {
			float t = float(i) / float(p_rows);
			if (t > 0.75f) {
				// h grows from 0 to 1 over the last quarter of the rows. At row 84 of 96, t =
				// 0.875 and h = 0.5, so the row sinks by 0.11 and its half width becomes 3.25 ·
				// 1.175 = 3.82.
				float h = (t - 0.75f) * 4.0f;
				c.y -= 0.22f * h;
				w *= 1.0f + 0.35f * h;
			}
		}
		// The flow direction turned a quarter circle in the horizontal plane. Its y is zero, so
		// both banks of a row lie at the same height.
		Vector3 side = Vector3(dz, 0.0f, -dx) * w;
		Vector3 left = c + side;
		Vector3 right = c - side;
		// Row 0 has no row before it to join to. From row 1 on, two triangles close the strip,
		// both clockwise seen from above, which is Godot's front side; another vertex order would
		// turn the surface and its generated normals downwards.
		if (i >= 1) {
			float v0 = float(i - 1) * 0.4f;
			float v1 = float(i) * 0.4f;
			add_vertex(p_st, prev_left, 0.0f, v0);
			add_vertex(p_st, right, 1.0f, v1);
			add_vertex(p_st, prev_right, 1.0f, v0);
			add_vertex(p_st, prev_left, 0.0f, v0);
			add_vertex(p_st, left, 0.0f, v1);
			add_vertex(p_st, right, 1.0f, v1);
		}
		prev_left = left;
		prev_right = right;
	}
}

// Two separate runs in one mesh. The gap from 14.14 to 25.45 is the segment that the waterfall
// covers, and the lower run stops at 25.45 + 61.07 = 86.52, the second to last stream point, which
// is already at the lake end's height.
Ref<ArrayMesh> build_stream_ribbon() {
	Ref<SurfaceTool> st;
	st.instantiate();
	st->begin(Mesh::PRIMITIVE_TRIANGLES);
	add_ribbon_run(st, 0.0f, 14.14f, 24, false);
	add_ribbon_run(st, 25.45f, 61.07f, 96, true);
	st->generate_normals();
	return st->commit();
}

// A level fan of 32 triangles around the stream point at the foot of the fall, where the lower
// ribbon run begins. The UVs map the circle into the unit square with its centre at 0.5, 0.5.
Ref<ArrayMesh> build_pool_disc() {
	const Vector3 centre(92.0f, 3.0f, 92.0f);
	auto rim = [&centre](float p_theta) {
		return Vector3(centre.x + 7.2f * std::cos(p_theta), centre.y, centre.z + 7.2f * std::sin(p_theta));
	};
	Ref<SurfaceTool> st;
	st.instantiate();
	st->begin(Mesh::PRIMITIVE_TRIANGLES);
	for (int k = 0; k < 32; k++) {
		float a0 = float(k) * STREAM_TAU / 32.0f;
		float a1 = float(k + 1) * STREAM_TAU / 32.0f;
		add_vertex(st, centre, 0.5f, 0.5f);
		add_vertex(st, rim(a0), 0.5f + 0.5f * std::cos(a0), 0.5f + 0.5f * std::sin(a0));
		add_vertex(st, rim(a1), 0.5f + 0.5f * std::cos(a1), 0.5f + 0.5f * std::sin(a1));
	}
	st->generate_normals();
	return st->commit();
}

CollisionShape3D *add_trimesh_shape(Node *p_body, const char *p_name, const Ref<Mesh> &p_mesh) {
	CollisionShape3D *shape = memnew(CollisionShape3D);
	shape->set_name(p_name);
	if (p_mesh.is_valid()) {
		// The shape is made from the triangles that are drawn, so whoever stands on it stands on
		// the visible surface. Without a mesh the node is still added, but with no shape.
		shape->set_shape(p_mesh->create_trimesh_shape());
	}
	p_body->add_child(shape);
	return shape;
}

// Both windings of every face, so the sheet shows from either side.
void add_two_sided_quad(const Ref<SurfaceTool> &p_st, const Vector3 &p_a, const Vector2 &p_uv_a, const Vector3 &p_b, const Vector2 &p_uv_b, const Vector3 &p_c, const Vector2 &p_uv_c, const Vector3 &p_d, const Vector2 &p_uv_d) {
	// A and B are the upper edge, C and D the lower one. The first six vertices make the triangles
	// ADB and ACD, the last six the same two reversed, so each quad costs twelve vertices.
	add_vertex(p_st, p_a, p_uv_a.x, p_uv_a.y);
	add_vertex(p_st, p_d, p_uv_d.x, p_uv_d.y);
	add_vertex(p_st, p_b, p_uv_b.x, p_uv_b.y);
	add_vertex(p_st, p_a, p_uv_a.x, p_uv_a.y);
	add_vertex(p_st, p_c, p_uv_c.x, p_uv_c.y);
	add_vertex(p_st, p_d, p_uv_d.x, p_uv_d.y);
	add_vertex(p_st, p_a, p_uv_a.x, p_uv_a.y);
	add_vertex(p_st, p_b, p_uv_b.x, p_uv_b.y);
	add_vertex(p_st, p_d, p_uv_d.x, p_uv_d.y);
	add_vertex(p_st, p_a, p_uv_a.x, p_uv_a.y);
	add_vertex(p_st, p_d, p_uv_d.x, p_uv_d.y);
	add_vertex(p_st, p_c, p_uv_c.x, p_uv_c.y);
}

Vector3 curtain_vertex(float p_t, float p_u, float p_layer) {
	float bulge = 1.3f * std::sin(0.85f * STREAM_PI * p_t) + p_layer;
	Vector3 centre = Vector3(100.0f - 7.5f * p_t, 30.2f - 27.2f * p_t - 0.45f * (p_t * p_t), 100.0f - 7.5f * p_t) + FALL_OUT * bulge;
	float width = 4.4f + 1.8f * p_t;
	// The last term bows the sheet: nothing at the two edges, 0.55 outwards in the middle.
	return centre + FALL_ACROSS * ((p_u - 0.5f) * width) + FALL_OUT * (0.55f * std::sin(STREAM_PI * p_u));
}

Ref<ArrayMesh> build_curtain_mesh() {
	Ref<SurfaceTool> st;
	st.instantiate();
	st->begin(Mesh::PRIMITIVE_TRIANGLES);
	// The outer sheet first, then the inner one behind it.
	for (float layer : { 0.25f, -0.18f }) {
		// Neighbouring quads compute their shared corners from the same t and u, so the sheet has
		// no cracks. Both layers together come to 2 · 48 · 16 quads of twelve vertices, 18432 in
		// all.
		for (int r = 0; r < 48; r++) {
			float t0 = float(r) / 48.0f;
			float t1 = float(r + 1) / 48.0f;
			for (int c = 0; c < 16; c++) {
				float u0 = float(c) / 16.0f;
				float u1 = float(c + 1) / 16.0f;
				add_two_sided_quad(st, curtain_vertex(t0, u0, layer), Vector2(u0, t0), curtain_vertex(t0, u1, layer), Vector2(u1, t0), curtain_vertex(t1, u0, layer), Vector2(u0, t1), curtain_vertex(t1, u1, layer), Vector2(u1, t1));
			}
		}
	}
	st->generate_normals();
	return st->commit();
}

// A narrow strip 2.2 wide beside the curtain, running from p_top to p_bottom in 32 segments.
void add_waterfall_veil(TerrainBuilder *p_terrain, const Ref<Material> &p_material, const char *p_name, const Vector3 &p_top, const Vector3 &p_bottom) {
	auto centre = [&p_top, &p_bottom](float p_o) {
		Vector3 p = p_top + (p_bottom - p_top) * p_o;
		// The sag grows with the square of the way down and reaches 0.35 at the foot, so a veil
		// aimed at y = 3 ends at 2.65, under the pool's surface.
		p.y -= 0.35f * (p_o * p_o);
		return p;
	};
	const Vector3 half_width = FALL_ACROSS * 1.1f;
	Ref<SurfaceTool> st;
	st.instantiate();
	st->begin(Mesh::PRIMITIVE_TRIANGLES);
	for (int k = 0; k < 32; k++) {
		float o0 = float(k) / 32.0f;
		float o1 = float(k + 1) / 32.0f;
		Vector3 p0 = centre(o0);
		Vector3 p1 = centre(o1);
		// E0..E3 of the segment: the quad helper's A, B, C, D.
		add_two_sided_quad(st, p0 - half_width, Vector2(0.0f, o0), p0 + half_width, Vector2(1.0f, o0), p1 - half_width, Vector2(0.0f, o1), p1 + half_width, Vector2(1.0f, o1));
	}
	st->generate_normals();
	add_water_mesh(p_terrain, p_name, st->commit(), p_material);
}

Ref<Gradient> make_mist_ramp() {
	PackedFloat32Array offsets;
	PackedColorArray colors;
	// Pairs of offset and alpha over a particle's life. Alpha is 0 at both ends, so puffs fade in
	// and out instead of popping.
	const float points[5][2] = { { 0.0f, 0.0f }, { 0.15f, 0.45f }, { 0.55f, 0.35f }, { 0.85f, 0.15f }, { 1.0f, 0.0f } };
	for (const auto &point : points) {
		offsets.push_back(point[0]);
		colors.push_back(Color(1.0f, 1.0f, 1.0f, point[1]));
	}
	Ref<Gradient> ramp;
	ramp.instantiate();
	ramp->set_offsets(offsets);
	ramp->set_colors(colors);
	return ramp;
}

// The emitter is returned outside the scene tree; the caller finishes its settings and must add it
// to a parent, which then owns it. The quad and the ramp are shared between emitters, so changing
// one of them changes every emitter using it.
CPUParticles3D *make_mist_emitter(const char *p_name, const Vector3 &p_position, int p_amount, double p_lifetime, const Vector3 &p_direction, float p_spread, const Vector3 &p_gravity, float p_speed_min, float p_speed_max, float p_scale_min, float p_scale_max, const Ref<Mesh> &p_quad, const Ref<Gradient> &p_ramp) {
	CPUParticles3D *emitter = memnew(CPUParticles3D);
	emitter->set_name(p_name);
	emitter->set_position(p_position);
	emitter->set_mesh(p_quad);
	emitter->set_color_ramp(p_ramp);
	emitter->set_amount(p_amount);
	emitter->set_lifetime(p_lifetime);
	emitter->set_direction(p_direction);
	emitter->set_spread(p_spread);
	emitter->set_gravity(p_gravity);
	emitter->set_param_min(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, p_speed_min);
	emitter->set_param_max(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, p_speed_max);
	emitter->set_param_min(CPUParticles3D::PARAM_SCALE, p_scale_min);
	emitter->set_param_max(CPUParticles3D::PARAM_SCALE, p_scale_max);
	return emitter;
}

} // namespace

// Interpolates the water surface at p_u. For p_u = 0.5, s = 54.03 falls in segment 3 and f =
// (54.03 - 42.65) / 24.17 = 0.471, which gives about (67.6, 1.43, 77.3).
Vector3 TerrainBuilder::stream_point(float p_u) {
	float s = p_u * STREAM_TOTAL_LENGTH;
	// Stays 5 when s lies past the last sum; with f clamped to 1 the result is then the last
	// stream point. A negative p_u picks segment 0 and returns the first point.
	int k = 5;
	for (int i = 0; i < 6; i++) {
		if (STREAM_CUMULATIVE[i + 1] >= s) {
			k = i;
			break;
		}
	}
	const StreamVertex &a = TERRAIN_STREAM_STREAM_POINTS[k];
	const StreamVertex &b = TERRAIN_STREAM_STREAM_POINTS[k + 1];
	float f = std::min((s - STREAM_CUMULATIVE[k]) / STREAM_SEGMENT_LENGTHS[k], 1.0f);
	if (f < 0.0f) {
		return Vector3(a.x, a.y, a.z);
	}
	return Vector3(a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f);
}

// Without the water shader the method returns before building anything, so the ice, the waterfall,
// the boulders and the sounds are missing as well, not just the water.
void TerrainBuilder::build_stream_and_waterfall() {
	Ref<Shader> water_shader = terrain_stream_load_shader("res://assets/water.gdshader");
	if (water_shader.is_null()) {
		return;
	}
	stream_water_material.instantiate();
	stream_water_material->set_shader(water_shader);
	stream_water_material->set_shader_parameter("is_stream", true);
	stream_water_material->set_shader_parameter("wave_height", 0.055f);
	stream_water_material->set_shader_parameter("wave_speed", 1.8f);
	stream_water_material->set_shader_parameter("flow_dir", Vector2(-0.85f, -0.53f));
	stream_water_material->set_shader_parameter("refraction_distort", 0.045f);
	stream_water_material->set_shader_parameter("shallow_color", Color(0.27f, 0.62f, 0.8f, 1.0f));
	stream_water_material->set_shader_parameter("deep_color", Color(0.06f, 0.31f, 0.54f, 1.0f));
	stream_water_material->set_shader_parameter("foam_color", Color(0.93f, 0.97f, 1.0f, 1.0f));
	stream_water_material->set_shader_parameter("foam_depth", 0.32f);

	// The ribbon and pool meshes are used twice, once for drawing and once for the ice shapes
	// below.
	Ref<ArrayMesh> ribbon = build_stream_ribbon();
	add_water_mesh(this, "MountainStreamWater", ribbon, stream_water_material);
	Ref<ArrayMesh> pool = build_pool_disc();
	add_water_mesh(this, "WaterfallPlungePool", pool, stream_water_material);

	// Solid only in snow, when the per-frame update turns its layer and mask on.
	StaticBody3D *ice = memnew(StaticBody3D);
	ice->set_name("StreamIceCollision");
	add_trimesh_shape(ice, "StreamTrimeshShape", ribbon);
	add_trimesh_shape(ice, "PoolTrimeshShape", pool);
	ice->set_collision_layer_value(1, false);
	ice->set_collision_mask_value(1, false);
	add_child(ice);
	stream_ice_body = ice;

	build_waterfall();

	Ref<ArrayMesh> rock = build_small_rock_mesh(9812, 1.8f);
	if (rock.is_valid() && rock->get_surface_count() > 0) {
		rock->surface_set_material(0, make_rock_material());
	}
	for (const BoulderRecord &b : STREAM_BOULDERS) {
		StaticBody3D *body = memnew(StaticBody3D);
		// Sunk in proportion to its size so that no gap shows under it: a boulder of scale 2.6
		// sits 0.57 lower than the ground at its centre.
		body->set_position(Vector3(b.x, height_at(b.x, b.z) - 0.22f * b.scale, b.z));
		body->set_rotation(Vector3(b.rx, b.ry, b.rz));
		MeshInstance3D *mesh = memnew(MeshInstance3D);
		mesh->set_mesh(rock);
		// The scale goes on the mesh node and not on the body, because physics bodies do not work
		// well scaled. The collision radius is multiplied by hand instead: 0.48 · 2.6 = 1.25.
		mesh->set_scale(Vector3(b.scale, b.scale, b.scale));
		body->add_child(mesh);
		CollisionShape3D *shape = memnew(CollisionShape3D);
		shape->set_shape(sphere_shape(0.48f * b.scale));
		body->add_child(shape);
		add_child(body);
	}

	const StreamSound sounds[2] = {
		{ "StreamAudioBridge", Vector3(50.0f, 0.82f, 69.4f), 9.0f, 50.0f, 4.5f, "res://assets/audio/stream_loop.mp3" },
		{ "WaterfallAudio", Vector3(92.0f, 5.0f, 92.0f), 12.0f, 65.0f, 4.0f, "res://assets/audio/river_loop.mp3" },
	};
	for (const StreamSound &sound : sounds) {
		AudioStreamPlayer3D *player = memnew(AudioStreamPlayer3D);
		player->set_name(sound.name);
		player->set_position(sound.position);
		player->set_unit_size(sound.unit_size);
		player->set_max_distance(sound.max_distance);
		player->set_volume_db(sound.volume_db);
		Ref<AudioStream> stream = load_optional_sound(sound.file);
		if (stream.is_valid()) {
			// Set before the player is added, since autoplay acts as the node enters the tree. A
			// sound that fails to load leaves a silent player in place.
			player->set_stream(stream);
			player->set_autoplay(true);
		}
		add_child(player);
		if (player->get_stream().is_valid() && !player->is_playing()) {
			player->play(0.0f);
		}
	}
}

// Unlike the stream, the fall is built even when its shader is missing; the material then just has
// no shader. The curtain and both veils share this one material, so a parameter set on it changes
// all three.
void TerrainBuilder::build_waterfall() {
	Ref<ShaderMaterial> material;
	material.instantiate();
	Ref<Shader> shader = terrain_stream_load_shader("res://assets/waterfall.gdshader");
	if (shader.is_valid()) {
		material->set_shader(shader);
		material->set_shader_parameter("shallow_color", Color(0.24f, 0.78f, 0.88f, 0.85f));
		material->set_shader_parameter("deep_color", Color(0.04f, 0.36f, 0.58f, 0.95f));
		material->set_shader_parameter("foam_color", Color(0.98f, 1.0f, 1.0f, 1.0f));
		material->set_shader_parameter("sun_dir", Vector3(0.35f, 0.82f, 0.45f));
		material->set_shader_parameter("fall_speed", 6.8f);
		material->set_shader_parameter("foam_amount", 0.65f);
		material->set_shader_parameter("refraction_strength", 0.055f);
		material->set_shader_parameter("sparkle_intensity", 2.6f);
		material->set_shader_parameter("emission_strength", 0.32f);
	}

	add_water_mesh(this, "WaterfallCurtain", build_curtain_mesh(), material);
	// The tops lie 3.39 to either side of the crest's centre. With a half width of 1.1 the veils
	// start at 2.29, just past the curtain's edge at 2.2, and at the foot they overlap the wider
	// curtain.
	add_waterfall_veil(this, material, "WaterfallVeilLeft", Vector3(97.6f, 29.6f, 102.4f), Vector3(90.8f, 3.0f, 95.0f));
	add_waterfall_veil(this, material, "WaterfallVeilRight", Vector3(102.4f, 29.6f, 97.6f), Vector3(95.0f, 3.0f, 90.8f));

	Ref<Texture2D> puff = make_soft_dot_texture();
	Ref<Mesh> quad = make_billboard_quad(puff);
	Ref<Gradient> ramp = make_mist_ramp();

	// Thrown up and outwards from the foot of the fall, then pulled back down by gravity within
	// its short life.
	CPUParticles3D *spray = make_mist_emitter("WaterfallSpray", Vector3(92.5f, 3.2f, 92.5f), 70, 1.5, Vector3(-0.75f, 0.85f, -0.75f), 65.0f, Vector3(0.0f, -8.0f, 0.0f), 2.2f, 5.0f, 0.6f, 1.6f, quad, ramp);
	spray->set_lifetime_randomness(0.4);
	spray->set_emission_shape(CPUParticles3D::EMISSION_SHAPE_BOX);
	spray->set_emission_box_extents(Vector3(2.4f, 0.3f, 2.4f));
	add_child(spray);

	// The slight upward gravity lets this mist keep drifting up while the spray falls.
	CPUParticles3D *mist = make_mist_emitter("WaterfallMist", Vector3(92.5f, 3.5f, 92.5f), 45, 2.8, Vector3(0.0f, 1.0f, 0.0f), 75.0f, Vector3(0.0f, 0.18f, 0.0f), 0.5f, 1.4f, 1.8f, 3.8f, quad, ramp);
	mist->set_lifetime_randomness(0.35);
	mist->set_emission_shape(CPUParticles3D::EMISSION_SHAPE_SPHERE);
	mist->set_emission_sphere_radius(2.8f);
	add_child(mist);

	CPUParticles3D *crest = make_mist_emitter("WaterfallCrestMist", Vector3(100.0f, 30.4f, 100.0f), 25, 1.4, Vector3(-0.707f, 0.4f, -0.707f), 50.0f, Vector3(0.0f, -4.5f, 0.0f), 1.5f, 3.2f, 0.6f, 1.4f, quad, ramp);
	add_child(crest);
}

} // namespace godot
