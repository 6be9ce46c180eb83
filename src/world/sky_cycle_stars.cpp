/*
 * Builds the night sky: scattered stars, a shooting star, three constellations and a galaxy band.
 * build_stars comes first, since it makes the dot texture that the other dots use and the star
 * node that carries the constellations and the galaxy, and it calls their builders itself.
 * Whatever moves or hides that node therefore moves or hides them too. Stars and galaxy are one
 * multimesh each, while every constellation star and line is a node of its own. Apart from the
 * shooting star, the materials start at zero alpha and are kept in members for fading.
 */
#include "world/sky_cycle.h"

#include "world/instance_layers.h"
#include "world/sky_cycle_parts.h"

#include "kit/random.h"

#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/image_texture.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/quad_mesh.hpp>
#include <godot_cpp/core/math.hpp>

#include <algorithm>
#include <cmath>
#include <random>

namespace godot {

namespace {

// The three radii keep the layers apart in depth, with the constellations nearest, then the
// galaxy, then the stars.
const float STAR_RADIUS = 260.0f;
const float CONSTELLATION_RADIUS = 252.0f;
const float GALAXY_RADIUS = 258.0f;
const int STAR_COUNT = 220;
const int GALAXY_COUNT = 900;

Ref<BoxMesh> make_box(const Vector3 &p_size, const Ref<Material> &p_material) {
	Ref<BoxMesh> box;
	box.instantiate();
	box->set_size(p_size);
	box->set_material(p_material);
	return box;
}

Ref<ImageTexture> make_dot_texture() {
	Ref<Image> image = Image::create_empty(32, 32, false, Image::FORMAT_RGBA8);
	for (int y = 0; y < 32; y++) {
		for (int x = 0; x < 32; x++) {
			const float dx = (float(x) + 0.5f) / 16.0f - 1.0f;
			const float dy = (float(y) + 0.5f) / 16.0f - 1.0f;
			const float d = std::sqrt(dx * dx + dy * dy);
			// The clamp is needed because a corner pixel has d of about 1.37, and a negative base
			// with a fractional exponent gives NaN. An exponent below 1 keeps the middle of the
			// dot broad and bright.
			image->set_pixel(x, y, Color(1, 1, 1, std::pow(std::max(1.0f - d, 0.0f), 0.75f)));
		}
	}
	return ImageTexture::create_from_image(image);
}

// Both lists are flat pairs: points holds x, y, and lines holds two indices into those points. The
// first entry's 14 floats make 7 stars and its 14 indices make 7 lines. The angles are in radians,
// and azimuth 0 points along +z.
struct Constellation {
	std::vector<float> points;
	std::vector<int> lines;
	float azimuth;
	float elevation;
	float scale;
};

const Constellation CONSTELLATIONS[3] = {
	{ { -6, 3, -3, 5, 2, 4.5f, 1, 0.5f, 4, 1.2f, 8, 2.2f, 12, 2.6f }, { 0, 1, 1, 2, 2, 3, 3, 0, 3, 4, 4, 5, 5, 6 }, 0.9f, 0.72f, 3.2f },
	{ { -9, 6, 9, 6, 0, 11, 0, 1.4f, 4, 0.6f, 8, -0.2f, -6, -8, 6, -8 }, { 2, 0, 2, 1, 0, 3, 1, 5, 3, 4, 4, 5, 3, 6, 5, 7 }, 2.2f, 0.62f, 3.0f },
	{ { -10, 3, -5, -4, 0, 2.5f, 5, -4, 10, 3 }, { 0, 1, 1, 2, 2, 3, 3, 4 }, 4.3f, 0.85f, 2.7f },
};

// Dividing a zero vector by its length would give NaN, so that case returns zero instead.
Vector3 sky_cycle_stars_normalized_or_zero(const Vector3 &p_v) {
	const float len = p_v.length();
	return len > 0.0f ? p_v / len : Vector3();
}

} // namespace

void SkyCycle::build_stars() {
	// Created on first use and never reseeded: the sky is the same in every run.
	static std::mt19937 rng(777u);
	star_material = make_unshaded_material(Color(1, 1, 1, 0));
	dot_texture = make_dot_texture();
	make_dot_billboard(star_material, dot_texture);
	star_material->set_flag(BaseMaterial3D::FLAG_ALBEDO_FROM_VERTEX_COLOR, true);

	// One multimesh draws all the stars at once; each star's own size and brightness come from its
	// instance transform and colour.
	Ref<MultiMesh> multimesh = make_layer_multimesh(make_sky_quad(Vector2(0.9f, 0.9f), star_material), STAR_COUNT);
	for (int j = 0; j < STAR_COUNT; j++) {
		float x = 0.0f;
		float y = 0.0f;
		float z = 0.0f;
		float g = 0.0f;
		// Nothing lower than about 8 degrees above the horizon.
		do {
			// All stars draw from one sequence, so one more or one fewer draw here or below shifts
			// every star after it.
			x = rand_range(rng, -1.0f, 1.0f);
			y = rand_range(rng, -1.0f, 1.0f);
			z = rand_range(rng, -1.0f, 1.0f);
			g = std::sqrt(x * x + y * y + z * z);
		} while (g < 0.001f || y / g < 0.14f);
		const float s = rand_range(rng, 0.7f, 2.2f);
		const float b = rand_range(rng, 0.35f, 1.0f);
		// Dividing by g moves the point onto the sphere. For (0.3, 0.4, 0) g is 0.5 and the factor
		// 520, which gives (156, 208, 0), exactly 260 from the centre.
		multimesh->set_instance_transform(j, Transform3D(Basis::from_scale(Vector3(s, s, s)), Vector3(x, y, z) * (STAR_RADIUS / g)));
		// Blue is raised by 8 percent for a cold tint and capped at 1, so b = 0.5 gives 0.54.
		multimesh->set_instance_color(j, Color(b, b, std::min(1.08f * b, 1.0f), 1));
	}
	stars = memnew(MultiMeshInstance3D);
	stars->set_name("Stars");
	stars->set_multimesh(multimesh);
	stars->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
	add_child(stars);

	shooting_star_material = make_unshaded_material(Color(0.82f, 0.92f, 1.0f, 1.0f));
	shooting_star_material->set_blend_mode(BaseMaterial3D::BLEND_MODE_ADD);
	// Keeping the depth test on lets terrain and other solid things in front hide the streak.
	shooting_star_material->set_flag(BaseMaterial3D::FLAG_DISABLE_DEPTH_TEST, false);
	shooting_star = memnew(MeshInstance3D);
	shooting_star->set_name("ShootingStar");
	shooting_star->set_mesh(make_box(Vector3(0.07f, 0.07f, 5.0f), shooting_star_material));
	shooting_star->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
	shooting_star->set_visible(false);
	add_child(shooting_star);

	if (stars) {
		build_constellations();
		build_galaxy();
	}
}

void SkyCycle::build_constellations() {
	if (!stars) {
		return;
	}
	constellation_star_material = make_unshaded_material(Color(1, 1, 1, 0));
	make_dot_billboard(constellation_star_material, dot_texture);
	constellation_star_material->set_blend_mode(BaseMaterial3D::BLEND_MODE_ADD);
	constellation_line_material = make_unshaded_material(Color(0.62f, 0.76f, 1.0f, 0.0f));
	// All constellations share these two meshes and their materials, so fading one material fades
	// all the stars or all the lines at once.
	constellation_star_mesh = make_sky_quad(Vector2(4.2f, 4.2f), constellation_star_material);
	// The box is exactly 1 long in z, so add_constellation can use a line's length directly as its
	// z scale.
	constellation_line_mesh = make_box(Vector3(0.7f, 0.7f, 1.0f), constellation_line_material);
	constellation_root = memnew(Node3D);
	constellation_root->set_name("Constellations");
	stars->add_child(constellation_root);
	for (const Constellation &c : CONSTELLATIONS) {
		add_constellation(c.points, c.lines, c.azimuth, c.elevation, c.scale);
	}
}

// Places one figure around the direction given by the two angles, then joins its stars with
// stretched boxes. It needs constellation_root and both shared meshes, so build_constellations
// sets those up first.
void SkyCycle::add_constellation(const std::vector<float> &p_points, const std::vector<int> &p_lines, float p_azimuth, float p_elevation, float p_scale) {
	if (!constellation_root) {
		return;
	}
	const Vector3 d(std::sin(p_azimuth) * std::cos(p_elevation), std::sin(p_elevation), std::cos(p_azimuth) * std::cos(p_elevation));
	// right is horizontal, and up is square to both it and d. If d were exactly vertical both
	// would be zero and all the stars would fall on one point, after which the length check below
	// skips the lines.
	const Vector3 right = sky_cycle_stars_normalized_or_zero(Vector3(0, 1, 0).cross(d));
	const Vector3 up = sky_cycle_stars_normalized_or_zero(d.cross(right));
	// The stars lie on the plane that touches the sphere at the centre, not pushed back onto it.
	std::vector<Vector3> placed;
	// Testing i + 1 drops a last coordinate that has no partner.
	for (size_t i = 0; i + 1 < p_points.size(); i += 2) {
		// The farthest star, (12, 2.6) at scale 3.2, ends about 255 from the centre, still inside
		// the galaxy's 258.
		const Vector3 position = right * (p_points[i] * p_scale) + d * CONSTELLATION_RADIUS + up * (p_points[i + 1] * p_scale);
		placed.push_back(position);
		MeshInstance3D *dot = memnew(MeshInstance3D);
		dot->set_mesh(constellation_star_mesh);
		dot->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
		dot->set_position(position);
		constellation_root->add_child(dot);
		constellation_stars.push_back(dot);
		// The size is read after the push, so the values run 1.37, 2.74 and on through all
		// constellations. This list and constellation_stars must stay the same length, since they
		// match by index.
		constellation_twinkle.push_back(1.37f * float(constellation_stars.size()));
	}
	for (size_t i = 0; i + 1 < p_lines.size(); i += 2) {
		const int from = p_lines[i];
		const int to = p_lines[i + 1];
		// A line that names a star outside the list is skipped, and the rest of the figure is
		// still drawn.
		if (from < 0 || to < 0 || size_t(from) >= placed.size() || size_t(to) >= placed.size()) {
			continue;
		}
		const Vector3 a = placed[from];
		const Vector3 b = placed[to];
		const Vector3 span = b - a;
		const float length = span.length();
		if (length < 0.001f) {
			continue;
		}
		// looking_at cannot build a basis when the direction is parallel to its up hint, so a
		// nearly vertical line uses z instead.
		const Vector3 hint = std::fabs(span.y / length) > 0.95f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
		// Scaling along the box's own z stretches it without thickening it. The third figure's
		// first line spans 5 by 7 points, about 8.6, and at scale 2.7 becomes about 23.2 long.
		const Basis basis = Basis::looking_at(span / length, hint).scaled_local(Vector3(1, 1, length));
		MeshInstance3D *line = memnew(MeshInstance3D);
		line->set_mesh(constellation_line_mesh);
		line->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
		line->set_transform(Transform3D(basis, (a + b) * 0.5f));
		constellation_root->add_child(line);
		constellation_lines.push_back(line);
	}
}

void SkyCycle::build_galaxy() {
	if (!stars) {
		return;
	}
	// A generator of its own keeps the galaxy unchanged when the number of draws for the stars
	// changes.
	static std::mt19937 rng(909090u);
	galaxy_material = make_unshaded_material(Color(1, 1, 1, 0));
	make_dot_billboard(galaxy_material, dot_texture);
	galaxy_material->set_flag(BaseMaterial3D::FLAG_ALBEDO_FROM_VERTEX_COLOR, true);
	Ref<MultiMesh> multimesh = make_layer_multimesh(make_sky_quad(Vector2(0.42f, 0.42f), galaxy_material), GALAXY_COUNT);
	const Vector3 band_normal = Vector3(0.34f, 0.8f, 0.49f).normalized();
	for (int i = 0; i < GALAXY_COUNT; i++) {
		Vector3 n;
		// Rejected points start again with three new draws; the band thins toward its edges.
		while (true) {
			const float x = rand_range(rng, -1.0f, 1.0f);
			const float y = rand_range(rng, -1.0f, 1.0f);
			const float z = rand_range(rng, -1.0f, 1.0f);
			const float g = std::sqrt(x * x + y * y + z * z);
			if (g < 0.001f) {
				continue;
			}
			n = Vector3(x, y, z) / g;
			if (n.y < 0.03f) {
				continue;
			}
			const float o = std::fabs(n.dot(band_normal));
			// 0.17 is the sine of about 9.8 degrees, so the band reaches that far to either side
			// of the great circle square to band_normal.
			if (o > 0.17f) {
				continue;
			}
			const float p = 1.0f - std::pow(o / 0.17f, 1.6f);
			// On the middle line a point is kept 95 times in 100. Halfway out, at o = 0.085, p is
			// about 0.67 and the chance falls to about 64 in 100.
			if (rand_unit(rng) > 0.95f * p) {
				continue;
			}
			break;
		}
		const float v = rand_unit(rng);
		// Squaring v makes small stars more common: v = 0.5 gives only 0.32 in a range from 0.18
		// to 0.73.
		const float k = 0.18f + 0.55f * v * v;
		multimesh->set_instance_transform(i, Transform3D(Basis::from_scale(Vector3(k, k, k)), n * GALAXY_RADIUS));
		const float t = rand_unit(rng);
		// About 16 in 100 are warm, the next 24 bluish and the rest nearly white. The 0.4 here
		// must match the test for galaxy_tone_count below, which counts the warm and bluish ones.
		const Color tone = t < 0.16f ? Color(1.0f, 0.86f, 0.66f) : (t < 0.4f ? Color(0.72f, 0.82f, 1.0f) : Color(0.95f, 0.96f, 1.0f));
		const float brightness = rand_range(rng, 0.12f, 0.54f);
		multimesh->set_instance_color(i, Color(tone.r * brightness, tone.g * brightness, tone.b * brightness, 1));
		if (n.y > 0.0f) {
			galaxy_above_horizon += 1;
		}
		if (t < 0.4f) {
			galaxy_tone_count += 1;
		}
	}
	galaxy = memnew(MultiMeshInstance3D);
	galaxy->set_name("Galaxy");
	galaxy->set_multimesh(multimesh);
	galaxy->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
	stars->add_child(galaxy);
}

} // namespace godot
