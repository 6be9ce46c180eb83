/*
 * Lays a stone path along a fixed curve, with a sign, lamps, puddles and moths, and lets weather
 * and night change them. On ready it looks up the terrain, sky and cabin first, because placing
 * the pieces depends on them, and then builds everything once. Afterwards each frame goes through
 * advance, which eases one wetness value toward the weather and derives the stones' look and the
 * puddle level from it. Snow and night drive the caps, lamps and moths. Terrain, sky and cabin may
 * each be missing, and then heights, weather and obstacles count as zero or none.
 */
#include "world/stone_path.h"

#include "kit/editor.h"
#include "kit/font.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"
#include "world/sky_cycle.h"
#include "world/terrain_blend.h"
#include "world/terrain_builder.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/box_shape3d.hpp>
#include <godot_cpp/classes/collision_shape3d.hpp>
#include <godot_cpp/classes/cylinder_mesh.hpp>
#include <godot_cpp/classes/font.hpp>
#include <godot_cpp/classes/gradient.hpp>
#include <godot_cpp/classes/label3d.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/object.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

using terrain_blend::clampf;

namespace {

// The path's control points; y stays 0, the ground height is added per piece.
const Vector3 PATH_POINTS[5] = {
	Vector3(10.4f, 0.0f, 10.3f),
	Vector3(8.8f, 0.0f, 4.6f),
	Vector3(8.4f, 0.0f, -3.6f),
	Vector3(5.2f, 0.0f, -9.6f),
	Vector3(-6.6f, 0.0f, -11.2f),
};

const Color STONE_DRY(0.58f, 0.56f, 0.52f, 1.0f);
const Color STONE_WET(0.33f, 0.34f, 0.34f, 1.0f);
const Color STONE_PATH_SNOW_WHITE(0.92f, 0.95f, 1.0f, 1.0f);
const Color SIGN_WOOD(0.36f, 0.25f, 0.14f, 1.0f);
const Color SIGN_BOARD(0.62f, 0.47f, 0.29f, 1.0f);

// The sign needs its crossbar's half length and a post's half width about its centre; a box of the
// cabin whose bottom lies higher than this above the ground (a roof, a beam) stands over the path's
// pieces, not in their way.
const float SIGN_SPAN = 1.11f;
const float CABIN_GROUND_REACH = 0.3f;

// At p_f = 0 this gives p_p1 and at p_f = 1 it gives p_p2, so neighbouring pieces meet exactly at
// the control points. The outer two values only shape the bend.
float catmull_rom_component(float p_p0, float p_p1, float p_p2, float p_p3, float p_f) {
	const float f2 = p_f * p_f;
	const float f3 = f2 * p_f;
	return 0.5f * (2.0f * p_p1 + (p_p2 - p_p0) * p_f + (2.0f * p_p0 - 5.0f * p_p1 + 4.0f * p_p2 - p_p3) * f2 + (-p_p0 + 3.0f * p_p1 - 3.0f * p_p2 + p_p3) * f3);
}

} // namespace

void StonePath::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_stone_count"), &StonePath::get_stone_count);
	ClassDB::bind_method(D_METHOD("get_lamp_count"), &StonePath::get_lamp_count);
	ClassDB::bind_method(D_METHOD("get_lamp_energy", "index"), &StonePath::get_lamp_energy);
	ClassDB::bind_method(D_METHOD("get_puddle_count"), &StonePath::get_puddle_count);
	ClassDB::bind_method(D_METHOD("get_moth_count"), &StonePath::get_moth_count);
	ClassDB::bind_method(D_METHOD("get_moth_visible_count"), &StonePath::get_moth_visible_count);
	ClassDB::bind_method(D_METHOD("get_splash_ready"), &StonePath::get_splash_ready);
	ClassDB::bind_method(D_METHOD("get_puddle_alpha", "index"), &StonePath::get_puddle_alpha);
	ClassDB::bind_method(D_METHOD("get_pool_alpha", "index"), &StonePath::get_pool_alpha);
}

void StonePath::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			// In the editor nothing is built, and the set_process call at the end is not reached
			// either.
			if (in_editor()) {
				break;
			}
			if (get_parent() != nullptr) {
				// The terrain must be known before _find_cabin_boxes, which compares each box with
				// the ground height.
				terrain = find_terrain(this, Lookup::SIBLING, true);
				sky.set(find_sibling<SkyCycle>(this, "SkyCycle"));
				_find_cabin_boxes();
			}
			// The stones and the sign hang their snow on this node and skip it when it is null, so
			// it has to exist before they are built.
			winter_snow = memnew(Node3D);
			winter_snow->set_name("WinterSnow");
			add_child(winter_snow);

			build_stones();
			build_lamps();
			build_sign();
			build_puddles();
			build_moths();
			build_light_pools();
			build_splash_sound();
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			advance(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

float StonePath::_height_at(float p_x, float p_z) const {
	return terrain != nullptr ? terrain->height_at(p_x, p_z) : 0.0f;
}

// Walks the whole cabin subtree with an explicit stack and keeps the box shapes that stand near
// the ground. Each is stored as a transform from path space into the box's own space plus its half
// size. The positions are those of this moment, so a cabin moved later needs a new call.
void StonePath::_find_cabin_boxes() {
	cabin_boxes.clear();
	Node3D *cabin = find_sibling<Node3D>(this, "Homestead/Cabin");
	if (cabin == nullptr) {
		return;
	}
	const Transform3D to_path = get_global_transform().affine_inverse();
	std::vector<Node *> open{ cabin };
	while (!open.empty()) {
		Node *node = open.back();
		open.pop_back();
		// Children are queued before the node itself is tested, so shapes below a disabled or
		// unrelated node are still found.
		for (int i = 0; i < node->get_child_count(); i++) {
			open.push_back(node->get_child(i));
		}
		CollisionShape3D *shape_node = Object::cast_to<CollisionShape3D>(node);
		if (shape_node == nullptr || shape_node->is_disabled()) {
			continue;
		}
		const Ref<BoxShape3D> box = shape_node->get_shape();
		if (box.is_null()) {
			continue;
		}
		const Transform3D in_path = to_path * shape_node->get_global_transform();
		const Vector3 half = box->get_size() * 0.5f;
		float lowest = in_path.origin.y;
		for (int corner = 0; corner < 8; corner++) {
			// The three bits of corner choose the signs: 5 is binary 101 and gives +x, -y, +z.
			// Testing all eight finds the lowest point of a tilted box too.
			const Vector3 c((corner & 1) ? half.x : -half.x, (corner & 2) ? half.y : -half.y, (corner & 4) ? half.z : -half.z);
			lowest = std::min(lowest, in_path.xform(c).y);
		}
		// The ground is sampled once, under the box's centre, even for a wide box.
		if (lowest > _height_at(in_path.origin.x, in_path.origin.z) + CABIN_GROUND_REACH) {
			continue;
		}
		cabin_boxes.push_back({ in_path.affine_inverse(), half });
	}
}

// Tests a circle on the ground against each stored box, in that box's own axes, so turned walls
// need no special case. Height is ignored, because only boxes near the ground were stored.
bool StonePath::_clear_of_cabin(float p_x, float p_z, float p_radius) const {
	for (const CabinBox &box : cabin_boxes) {
		const Vector3 local = box.to_local.xform(Vector3(p_x, 0.0f, p_z));
		// The rectangle grows by the radius on every side: with a half width of 2 and a radius of
		// 0.3, a local x of 2.25 blocks if z is inside too, and 2.35 is clear. Corners stay
		// square, so a circle just off a corner also counts as blocked.
		if (std::abs(local.x) < box.half.x + p_radius && std::abs(local.z) < box.half.z + p_radius) {
			return false;
		}
	}
	return true;
}

// Steps from the start of the path and takes the first place with room for the sign. If all 1000
// tries are blocked it falls back to the start. Steps beyond the end test the end again, since
// path_point clamps.
float StonePath::_sign_u() const {
	for (int k = 0; k < 1000; k++) {
		const float u = CLEAR_STEP * static_cast<float>(k);
		const Vector3 p = path_point(u);
		if (_clear_of_cabin(p.x, p.z, SIGN_SPAN)) {
			return u;
		}
	}
	return 0.0f;
}

// Maps 0 to 1 onto the four pieces between the five control points. For example, 0.3 gives s =
// 1.2, so i is 1 and f is 0.2, a little past the second point.
Vector3 StonePath::path_point(float p_u) {
	// NaN counts as the start of the path.
	const float u = p_u >= 0.0f ? std::min(p_u, 0.999f) : 0.0f;
	const float s = u * 4.0f;
	const int i = std::min(static_cast<int>(s), 3);
	const float f = s - static_cast<float>(i);
	// The clamped indices repeat the first and last points as their own outer neighbours, so the
	// end pieces read nothing outside the array.
	return catmull_rom(PATH_POINTS[std::max(i - 1, 0)], PATH_POINTS[i], PATH_POINTS[std::min(i + 1, 4)], PATH_POINTS[std::min(i + 2, 4)], f);
}

Vector3 StonePath::catmull_rom(const Vector3 &p_p0, const Vector3 &p_p1, const Vector3 &p_p2, const Vector3 &p_p3, float p_f) {
	return Vector3(catmull_rom_component(p_p0.x, p_p1.x, p_p2.x, p_p3.x, p_f),
			catmull_rom_component(p_p0.y, p_p1.y, p_p2.y, p_p3.y, p_f),
			catmull_rom_component(p_p0.z, p_p1.z, p_p2.z, p_p3.z, p_f));
}

Vector3 StonePath::flat_direction(const Vector3 &p_v) {
	const Vector3 flat(p_v.x, 0.0f, p_v.z);
	const float length_squared = p_v.x * p_v.x + p_v.z * p_v.z;
	// Vectors shorter than 0.01 come back flattened but not normalized, so the result is not
	// always of length 1. Written this way round, the test sends NaN here as well.
	if (!(length_squared > 0.0001f)) {
		return flat;
	}
	const float length = std::sqrt(length_squared);
	// An overflowing length would turn the division into zeros or NaN, so it yields a plain zero
	// vector.
	if (!std::isfinite(length) || length == 0.0f) {
		return Vector3();
	}
	return Vector3(flat.x / length, 0.0f, flat.z / length);
}

Ref<GradientTexture2D> StonePath::make_soft_disc_texture() {
	Ref<Gradient> gradient;
	gradient.instantiate();
	// Replaces the gradient's two default points with exactly these three.
	gradient->set_offsets(PackedFloat32Array({ 0.0f, 0.62f, 1.0f }));
	gradient->set_colors(PackedColorArray({ Color(1.0f, 1.0f, 1.0f, 1.0f), Color(1.0f, 1.0f, 1.0f, 0.85f), Color(1.0f, 1.0f, 1.0f, 0.0f) }));

	Ref<GradientTexture2D> texture;
	texture.instantiate();
	texture->set_gradient(gradient);
	texture->set_width(64);
	texture->set_height(64);
	texture->set_fill(GradientTexture2D::FILL_RADIAL);
	texture->set_fill_from(Vector2(0.5f, 0.5f));
	// The gradient runs from the centre to the middle of the right side, so alpha reaches 0 on the
	// circle that touches the edges and the corners stay clear.
	texture->set_fill_to(Vector2(1.0f, 0.5f));
	return texture;
}

void StonePath::build_stones() {
	Ref<Shader> shader = load_toon_shader();
	// All stones share this material, so advance can wet the whole path with one change.
	stone_material = make_toon_material(shader, STONE_DRY, 0.18f);

	std::mt19937 stone_rng(STONE_SEED);
	float prev_x = PATH_POINTS[0].x;
	float prev_z = PATH_POINTS[0].z;
	for (int i = 0; i < STONE_COUNT; i++) {
		// u reaches 1 at index 43; path_point puts that index and any later one at the same end
		// point.
		const float u = static_cast<float>(i) / 43.0f;
		const Vector3 p = path_point(u);
		// The look-ahead gives the first stone a direction, as its own point and the previous
		// position are the same. The heading is taken from where the last stone was really put,
		// including its sideways shift.
		const Vector3 a = path_point(std::min(u + 0.008f, 0.999f));
		const Vector3 t = flat_direction(Vector3(a.x - prev_x, 0.0f, a.z - prev_z));

		// A draw of 50 leaves the stone on the curve and a draw of 0 shifts it 0.3 to one side, at
		// right angles to the heading. The five draws per stone share one generator, so adding or
		// reordering a draw changes the rest of the path.
		const float jitter = static_cast<float>(rand_mod(stone_rng, 100)) * 0.006f - 0.3f;
		const float x = p.x - jitter * t.z;
		const float z = p.z + jitter * t.x;
		const float y = _height_at(x, z) + 0.035f;

		const float radius = static_cast<float>(rand_mod(stone_rng, 100)) * 0.0014f + 0.28f;
		Ref<CylinderMesh> mesh;
		mesh.instantiate();
		mesh->set_top_radius(radius);
		mesh->set_bottom_radius(0.94f * radius);
		mesh->set_height(0.055f);
		mesh->set_radial_segments(8);
		mesh->set_rings(1);
		mesh->set_material(stone_material);

		const float depth_scale = static_cast<float>(rand_mod(stone_rng, 100)) * 0.0018f + 0.82f;
		const float tilt = static_cast<float>(rand_mod(stone_rng, 100)) * 0.0008f - 0.03f;
		const float yaw = static_cast<float>(rand_mod(stone_rng, 628)) * 0.01f;

		// A stone on the cabin's ground is left out; its draws are taken all the same.
		if (!_clear_of_cabin(x, z, radius)) {
			// The skipped place still counts as the previous position, so leaving a stone out does
			// not turn the next one's heading.
			prev_x = x;
			prev_z = z;
			continue;
		}
		MeshInstance3D *stone = memnew(MeshInstance3D);
		stone->set_name(String("Stone") + String::num_int64(i));
		stone->set_mesh(mesh);
		stone->set_position(Vector3(x, y, z));
		stone->set_rotation(Vector3(0.0f, yaw, tilt));
		stone->set_scale(Vector3(1.0f, 1.0f, depth_scale));
		add_child(stone);
		// Counts only stones really placed. Names use the loop index, so they can have gaps and
		// cannot be found by counting up to this value.
		stone_count++;

		if (i % 3 == 0 && winter_snow != nullptr) {
			Ref<CylinderMesh> cap_mesh;
			cap_mesh.instantiate();
			cap_mesh->set_top_radius(0.78f * radius);
			cap_mesh->set_bottom_radius(0.78f * radius);
			cap_mesh->set_height(0.02f);
			cap_mesh->set_radial_segments(8);
			cap_mesh->set_rings(1);
			cap_mesh->set_material(make_toon_material(shader, STONE_PATH_SNOW_WHITE, 0.1f));

			MeshInstance3D *cap = memnew(MeshInstance3D);
			cap->set_name(String("StoneSnow") + String::num_int64(i));
			cap->set_mesh(cap_mesh);
			// The cap's underside is at y + 0.035, just above the stone's top at y + 0.0275, so
			// the two faces do not flicker against each other.
			cap->set_position(Vector3(x, y + 0.045f, z));
			winter_snow->add_child(cap);
		}
		prev_x = x;
		prev_z = z;
	}
}

void StonePath::build_sign() {
	Ref<Shader> shader = load_toon_shader();
	const float u = _sign_u();
	const Vector3 p0 = path_point(u);
	const Vector3 n = flat_direction(path_point(u + 0.03f) - p0);
	// All parts of the sign take their height from the ground at its centre, which keeps posts,
	// bar and board in line on a slope.
	const float h0 = _height_at(p0.x, p0.z);
	const Vector3 side = Vector3(-n.z, 0.0f, n.x) * 0.95f;

	add_toon_box(this, shader, Vector3(0.12f, 2.35f, 0.12f), Vector3(p0.x + side.x, h0 + 1.17f, p0.z + side.z), SIGN_WOOD);
	add_toon_box(this, shader, Vector3(0.12f, 2.35f, 0.12f), Vector3(p0.x - side.x, h0 + 1.17f, p0.z - side.z), SIGN_WOOD);
	// The bar spans 2.23 to 2.37 above the ground, so the board's top at 2.23 meets it and the
	// snow strip starts at 2.36. SIGN_SPAN comes from this length, half of 2.1 plus 0.06, and must
	// follow if it changes.
	add_toon_box(this, shader, Vector3(2.1f, 0.14f, 0.12f), Vector3(p0.x, h0 + 2.3f, p0.z), SIGN_WOOD);
	add_toon_box(this, shader, Vector3(1.55f, 0.42f, 0.07f), Vector3(p0.x, h0 + 2.02f, p0.z), SIGN_BOARD);
	if (winter_snow != nullptr) {
		add_toon_box(winter_snow, shader, Vector3(2.16f, 0.04f, 0.16f), Vector3(p0.x, h0 + 2.38f, p0.z), STONE_PATH_SNOW_WHITE);
	}

	Label3D *label = memnew(Label3D);
	label->set_name("PathSign");
	label->set_text(String::utf8("湖 岸 小 径"));
	label->set_font_size(40);
	label->set_pixel_size(0.004f);
	label->set_modulate(Color(0.22f, 0.14f, 0.07f, 1.0f));
	const Ref<Font> font = load_game_font();
	// If the font does not load, the label keeps the engine's default one.
	if (font.is_valid()) {
		label->set_font(font);
	}
	label->set_position(Vector3(p0.x + 0.05f * n.x, h0 + 2.03f, p0.z + 0.05f * n.z));
	label->set_rotation(Vector3(0.0f, std::atan2(-n.x, -n.z), 0.0f));
	add_child(label);
}

// Takes one frame's step. Wetness has to be updated first, since the stones' colour and the puddle
// level are both read from it.
void StonePath::advance(float p_delta) {
	clock += p_delta;
	const SkyCycle *current_sky = sky.get();

	const float rain = current_sky != nullptr ? current_sky->rain_amount : 0.0f;
	const float snow = current_sky != nullptr ? current_sky->snow_amount : 0.0f;
	// Full rain alone aims at 0.9 and full snow alone at 0.25; together they would pass 1 and are
	// clamped. Without a sky the target is 0, so the path dries.
	const float target = current_sky != nullptr ? clampf(0.9f * rain + 0.25f * snow, 0.0f, 1.0f) : 0.0f;
	// The exponential makes the easing independent of the frame rate: after one second about 80
	// percent of the gap is closed, however many frames that took.
	wetness += (target - wetness) * (1.0f - std::exp(-1.6f * p_delta));

	if (stone_material.is_valid()) {
		static const StringName albedo("albedo");
		static const StringName roughness_value("roughness_value");
		stone_material->set_shader_parameter(albedo, STONE_DRY.lerp(STONE_WET, wetness));
		stone_material->set_shader_parameter(roughness_value, 0.9f - 0.55f * wetness);
	}

	if (winter_snow != nullptr) {
		// Ground snow appears at 0.15 and the lamp caps only at 0.35, so light snow whitens the
		// path before the lamps.
		winter_snow->set_visible(snow > 0.15f);
	}
	for (Node3D *cap : lamp_snow_caps) {
		if (cap != nullptr) {
			cap->set_visible(snow > 0.35f);
		}
	}

	// A night factor up to 0.22 counts as day and from 0.67 as full night.
	const float night = current_sky != nullptr ? clampf((current_sky->get_night_factor() - 0.22f) / 0.45f, 0.0f, 1.0f) : 0.0f;
	update_lamps(snow, night);

	// Puddles start at a wetness of 0.22 and are full at 0.72. Snow alone settles at 0.25 or less,
	// so it brings the level to 0.06 at most.
	const float level = clampf(2.0f * (wetness - 0.22f), 0.0f, 1.0f);
	update_puddles(level);
	update_splashes(p_delta, level);
	update_moths(p_delta, night);
}

float StonePath::get_lamp_energy(int32_t p_index) const {
	// A bad index or a lamp without a light reads as 0, so callers can ask without checking the
	// count first.
	if (p_index < 0 || p_index >= LAMP_COUNT || lamp_lights[p_index] == nullptr) {
		return 0.0f;
	}
	return lamp_lights[p_index]->get_param(Light3D::PARAM_ENERGY);
}

int32_t StonePath::get_moth_visible_count() const {
	int32_t count = 0;
	for (const MothEntry &moth : moths) {
		// is_visible reads the moth's own flag, so hiding a parent does not change this count.
		if (moth.node != nullptr && moth.node->is_visible()) {
			count++;
		}
	}
	return count;
}

float StonePath::get_puddle_alpha(int32_t p_index) const {
	// An index out of range or a puddle without a material reads as fully transparent.
	if (p_index < 0 || p_index >= int32_t(puddles.size()) || puddles[p_index].material.is_null()) {
		return 0.0f;
	}
	return puddles[p_index].material->get_albedo().a;
}

// Reads the alpha from the pool's material, so it reports what is drawn now and not a stored
// target.
float StonePath::get_pool_alpha(int32_t p_index) const {
	if (p_index < 0 || p_index >= LAMP_COUNT || pool_materials[p_index].is_null()) {
		return 0.0f;
	}
	return pool_materials[p_index]->get_albedo().a;
}

} // namespace godot
