/*
 * Builds the cold-season pieces of the cabin and drives them frame by frame. The builders make
 * roof snow, icicles, frost panes, a wreath and drifts under the home node, hide those that depend
 * on weather, and keep pointers, shapes and shared materials as members. update_winter_levels then
 * eases night and snowfall into levels between 0 and 1, and update_winter_pieces turns the levels
 * into visibility, scale and colour. Neither touches a node once the dressed home is gone. Random
 * shapes come from seeded generators, so adding, removing or reordering a draw changes everything
 * drawn after it.
 */
#include "props/cabin_life.h"

#include "kit/easing.h"
#include "kit/mesh.h"
#include "kit/random.h"

#include <godot_cpp/classes/cylinder_mesh.hpp>
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/core/math.hpp>
#include <godot_cpp/variant/node_path.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace godot {

const Vector3 CabinLife::WREATH_FALLBACK(0.0f, 1.52f, 3.55f);
const Vector3 CabinLife::WREATH_ON_DOOR(0.0f, 1.32f, 0.125f);

namespace {

const Color CABIN_LIFE_WINTER_SNOW_WHITE(0.9f, 0.93f, 0.98f);
const Color FROST_TINT(0.92f, 0.97f, 1.0f);
const Color FROST_STREAK(0.87f, 0.94f, 1.0f);
constexpr float FROST_HAZE_ALPHA = 0.09f;
constexpr int FROST_STROKE_LIMIT = 9000;

// The winter dressing's own draw: a + span·u with u taken from the output's last four decimal digits,
// so every run grows the same icicles and the same frost.
float decimal_draw(std::mt19937 &p_rng, float p_a = 0.0f, float p_span = 1.0f) {
	// The remainder runs from 0 to 9999, so u stays below 1 and the far end of the span is not
	// reached. Digits 4567 with a = 2 and span = 124 give 56.63 + 2 = 58.63.
	const uint32_t digits = rand_next_bits(p_rng) % 10000u;
	return static_cast<float>(digits) * p_span / 10000.0f + p_a;
}

// One pending streak: a start in pixels, a heading in radians, a length in one-pixel steps and the
// number of forks between it and its edge stroke.
struct FrostStroke {
	float x = 0.0f;
	float y = 0.0f;
	float angle = 0.0f;
	float length = 0.0f;
	int depth = 0;
};

// Alpha adds up and stops at 1, so crossing streaks look denser. There is no bounds check here;
// the caller must pass a pixel inside the image.
void add_frost_alpha(Image *p_image, int p_x, int p_y, float p_alpha) {
	const float alpha = std::min(1.0f, p_image->get_pixel(p_x, p_y).a + p_alpha);
	p_image->set_pixel(p_x, p_y, Color(FROST_STREAK.r, FROST_STREAK.g, FROST_STREAK.b, alpha));
}

} // namespace

// Grows the picture as random walks: twelve strokes start on the edges, wait on a stack and are
// walked one at a time, each painting pixels and perhaps pushing a branch. The haze comes last.
Ref<Image> CabinLife::make_frost_image(uint32_t p_seed) {
	Ref<Image> image = Image::create_empty(FROST_SIZE, FROST_SIZE, false, Image::FORMAT_RGBA8);
	image->fill(Color(0, 0, 0, 0));
	std::mt19937 rng(p_seed);

	std::vector<FrostStroke> stack;
	for (int s = 0; s < 12; s++) {
		FrostStroke stroke;
		// The low two bits choose the edge: 0 top, 1 bottom, 2 left, 3 right. Each base heading
		// points into the picture, with up to 0.55 rad of spread; from the top it is about 1.57,
		// where the sine is positive and y grows.
		const uint32_t edge = rand_next_bits(rng) & 3u;
		switch (edge) {
			case 0:
				stroke.x = decimal_draw(rng, 2.0f, 124.0f);
				stroke.y = 0.0f;
				stroke.angle = decimal_draw(rng, -0.55f, 1.1f) + 1.5708f;
				break;
			case 1:
				stroke.x = decimal_draw(rng, 2.0f, 124.0f);
				stroke.y = 127.0f;
				stroke.angle = decimal_draw(rng, -0.55f, 1.1f) - 1.5708f;
				break;
			case 2:
				stroke.x = 0.0f;
				stroke.y = decimal_draw(rng, 2.0f, 124.0f);
				stroke.angle = decimal_draw(rng, -0.55f, 1.1f);
				break;
			default:
				stroke.x = 127.0f;
				stroke.y = decimal_draw(rng, 2.0f, 124.0f);
				stroke.angle = decimal_draw(rng, -0.55f, 1.1f) + 3.1416f;
				break;
		}
		stroke.length = decimal_draw(rng, 36.0f, 56.0f);
		stack.push_back(stroke);
	}

	int taken = 0;
	while (!stack.empty() && taken < FROST_STROKE_LIMIT) {
		FrostStroke stroke = stack.back();
		stack.pop_back();
		taken++;
		// Lengths start at 36 for edge strokes and 9 for branches, so n cannot be zero in the
		// division below.
		const int n = static_cast<int>(stroke.length);
		const float weight = stroke.depth == 0 ? 1.0f : 0.72f;
		const bool may_branch = stroke.depth <= 2;
		for (int i = 0; i < n; i++) {
			// The heading drifts by at most 0.24 rad a step, and the cosine and sine move the
			// point exactly one pixel along it.
			stroke.angle += decimal_draw(rng, -0.24f, 0.48f);
			stroke.x += std::cos(stroke.angle);
			stroke.y += std::sin(stroke.angle);
			if (stroke.x < 0.0f || stroke.y < 0.0f || stroke.x >= FROST_SIZE || stroke.y >= FROST_SIZE) {
				break;
			}
			// Streaks fade towards their tip: an edge stroke starts at 0.81, and with n = 50 it is
			// down to 0.535 at i = 25. Branches get 0.72 of that.
			const float intensity = ((1.0f - static_cast<float>(i) / static_cast<float>(n)) * 0.55f + 0.26f) * weight;
			const int px = static_cast<int>(stroke.x);
			const int py = static_cast<int>(stroke.y);
			add_frost_alpha(image.ptr(), px, py, intensity);
			// A fainter right-hand neighbour thickens the line; the last column has none.
			if (px <= FROST_SIZE - 2) {
				add_frost_alpha(image.ptr(), px + 1, py, 0.4f * intensity);
			}
			// Now and then a spur lands one pixel to the side, 1.45 rad being nearly a right
			// angle. It replaces the pixel's alpha instead of adding to it.
			if (0.09f > decimal_draw(rng)) {
				const int sx = px + static_cast<int>(std::round(std::cos(stroke.angle + 1.45f)));
				const int sy = py + static_cast<int>(std::round(std::sin(stroke.angle + 1.45f)));
				if (sx >= 0 && sx < FROST_SIZE && sy >= 0 && sy < FROST_SIZE) {
					image->set_pixel(sx, sy, Color(FROST_STREAK.r, FROST_STREAK.g, FROST_STREAK.b, 0.65f * intensity));
				}
			}
			// A branch is drawn for only late in a stroke that may still branch.
			if (i > 5 && may_branch && 0.038f > decimal_draw(rng)) {
				FrostStroke branch;
				branch.x = stroke.x;
				branch.y = stroke.y;
				branch.angle = stroke.angle + (decimal_draw(rng) < 0.5f ? -0.95f : 0.95f);
				branch.length = decimal_draw(rng, 9.0f, 15.0f);
				branch.depth = stroke.depth + 1;
				stack.push_back(branch);
				// The parent stops where it forks, so a stroke yields at most one branch. With
				// forks allowed up to depth 2, an edge stroke leads to a chain of four at most.
				break;
			}
		}
	}

	// The haze is a floor under the finished streaks. Laid down first, it would be added into
	// every streak pixel's alpha.
	for (int y = 0; y < FROST_SIZE; y++) {
		for (int x = 0; x < FROST_SIZE; x++) {
			if (image->get_pixel(x, y).a < FROST_HAZE_ALPHA) {
				image->set_pixel(x, y, Color(0.9f, 0.96f, 1.0f, FROST_HAZE_ALPHA));
			}
		}
	}
	return image;
}

Ref<ImageTexture> CabinLife::make_frost_texture(uint32_t p_seed) {
	return ImageTexture::create_from_image(make_frost_image(p_seed));
}

void CabinLife::build_frost(Node3D *p_home) {
	// All panes share this material, so one albedo change in update_winter_levels fades them
	// together. It starts fully transparent.
	frost_material = make_fade_material(Color(FROST_TINT.r, FROST_TINT.g, FROST_TINT.b, 0.0f));
	frost_material->set_texture(BaseMaterial3D::TEXTURE_ALBEDO, make_frost_texture(FROST_SEED));
	for (int i = 0; i < WINDOW_COUNT; i++) {
		const CabinWindow &window = WINDOWS[i];
		// The thin side of the box follows the glass: a pane wider in z gets a box thin in x, and
		// the other way round.
		const Vector3 size = window.pane.z > window.pane.x ? Vector3(0.02f, 0.9f, 1.03f) : Vector3(1.03f, 0.9f, 0.02f);
		frost_panes[i] = add_material_mesh(p_home, make_box_mesh(size), frost_material, window.centre + 0.035f * window.outward);
		frost_panes[i]->set_name("WindowFrost" + String::num_int64(i));
		frost_panes[i]->set_visible(false);
	}
}

void CabinLife::build_roof_snow_and_icicles(Node3D *p_home, const Ref<Shader> &p_shader) {
	struct RoofSnow {
		Vector3 size;
		Vector3 position;
		Vector3 rotation;
	};
	// The first two slabs mirror each other across x = 0, tilted about 24 degrees; the third caps
	// the ridge between them.
	const RoofSnow roof[ROOF_SNOW_COUNT] = {
		{ Vector3(4.95f, 0.12f, 7.7f), Vector3(-2.23f, 4.87f, 0), Vector3(0, 0, 0.4266275f) },
		{ Vector3(4.95f, 0.12f, 7.7f), Vector3(2.23f, 4.87f, 0), Vector3(0, 0, -0.4266275f) },
		{ Vector3(0.3f, 0.14f, 7.7f), Vector3(0, 5.84f, 0), Vector3() },
		{ Vector3(3.8f, 0.1f, 4.3f), Vector3(5.62f, 3.25f, -1.45f), Vector3(0, 0, -0.208f) },
		{ Vector3(4.0f, 0.1f, 2.1f), Vector3(0, 3.1f, 4.35f), Vector3(-0.139f, 0, 0) },
	};
	for (int i = 0; i < ROOF_SNOW_COUNT; i++) {
		roof_snow_boxes[i] = add_toon_box(p_home, p_shader, roof[i].size, roof[i].position, CABIN_LIFE_WINTER_SNOW_WHITE, roof[i].rotation);
		roof_snow_boxes[i]->set_visible(false);
	}

	// The cone is one unit tall, so the y scale set in update_winter_pieces is the icicle's
	// length.
	icicle_mesh = make_cylinder_mesh(0.032f, 0.0f, 1.0f, 5, 1);
	Ref<StandardMaterial3D> ice;
	ice.instantiate();
	ice->set_albedo(Color(0.8f, 0.92f, 1.0f, 0.78f));
	ice->set_transparency(BaseMaterial3D::TRANSPARENCY_ALPHA);
	ice->set_roughness(0.12f);
	ice->set_metallic(0.25f);
	icicle_mesh->set_material(ice);

	// One generator serves every icicle, with three draws each: the length, made before the call,
	// then two girths inside add_icicle. Eight pairs along the sides and six at the front make 22.
	std::mt19937 rng(ICICLE_SEED);
	for (int i = 0; i < 8; i++) {
		const float z = 0.94f * static_cast<float>(i) - 3.3f;
		add_icicle(p_home, rng, Vector3(-4.36f, 3.78f, z), decimal_draw(rng, 0.14f, 0.2f));
		add_icicle(p_home, rng, Vector3(4.36f, 3.78f, z), decimal_draw(rng, 0.14f, 0.2f));
	}
	for (int i = 0; i < 6; i++) {
		add_icicle(p_home, rng, Vector3(0.68f * static_cast<float>(i) - 1.7f, 3.08f, 5.3f), decimal_draw(rng, 0.1f, 0.18f));
	}
}

void CabinLife::add_icicle(Node3D *p_home, std::mt19937 &r_rng, const Vector3 &p_anchor, float p_length) {
	MeshInstance3D *icicle = memnew(MeshInstance3D);
	icicle->set_mesh(icicle_mesh);
	icicle->set_position(p_anchor);
	icicle->set_visible(false);
	p_home->add_child(icicle);
	icicles.push_back(icicle);
	icicle_anchors.push_back(p_anchor);
	// Drawn into locals to fix their order. C++ leaves the evaluation order of function arguments
	// open, so two draws inside the Vector3 call could swap between compilers.
	const float g1 = decimal_draw(r_rng, 0.75f, 0.4f);
	const float g2 = decimal_draw(r_rng, 0.75f, 0.4f);
	icicle_shapes.push_back(Vector3(g2, p_length, g1));
}

void CabinLife::build_wreath(Node3D *p_home, const Ref<Shader> &p_shader) {
	wreath_material = make_toon_material(p_shader, Color(0.13f, 0.27f, 0.15f), 0.25f);
	Node3D *ring_holder = add_pivot(p_home, "WinterWreath", WREATH_FALLBACK);
	// The torus is modelled lying flat; a quarter turn about x stands it upright and carries its y
	// side round to face +z, where the berries sit.
	ring_holder->set_rotation(Vector3(1.5708f, 0, 0));
	add_material_mesh(ring_holder, make_torus_mesh(0.16f, 0.3f, 28, 8), wreath_material, Vector3());
	for (int i = 0; i < 7; i++) {
		// 0.8976 is a seventh of a full turn, and 0.23 lies midway between the ring's two radii.
		// Berry 3 sits at 2.69 rad, near x = -0.207, z = 0.100.
		const float theta = 0.8976f * static_cast<float>(i);
		add_toon_sphere(ring_holder, p_shader, Vector3(0.23f * std::cos(theta), 0.058f, 0.23f * std::sin(theta)), Color(0.62f, 0.12f, 0.13f), 0.036f);
	}
	// Must be set before hang_wreath_on_door, which reads it. A failed attempt leaves the wreath
	// at its fallback spot, and update_winter_pieces tries again.
	wreath.set(ring_holder);
	hang_wreath_on_door();
}

bool CabinLife::hang_wreath_on_door() {
	Node3D *ring_holder = wreath.get();
	Node3D *home = dressed.get();
	if (!ring_holder || !home) {
		return false;
	}
	// The door builds its leaf at its own READY, which may come after ours.
	Node3D *leaf = Object::cast_to<Node3D>(home->get_node_or_null(NodePath("CabinDoor/Pivot/Panel")));
	if (!leaf) {
		return false;
	}
	// A node can have only one parent, so it leaves the old one first. Its position is then set
	// anew because it is read in the leaf's frame.
	if (ring_holder->get_parent() != leaf) {
		ring_holder->get_parent()->remove_child(ring_holder);
		leaf->add_child(ring_holder);
		ring_holder->set_position(WREATH_ON_DOOR);
	}
	return true;
}

void CabinLife::build_snow_drifts(Node3D *p_home, const Ref<Shader> &p_shader) {
	struct Drift {
		Vector3 position;
		Vector3 scale;
	};
	const Drift drifts[3] = {
		{ Vector3(2.2f, 0.05f, 3.55f), Vector3(2.2f, 0.42f, 0.55f) },
		{ Vector3(-4.15f, 0.05f, -0.6f), Vector3(0.55f, 0.4f, 2.0f) },
		{ Vector3(1.2f, 0.05f, -3.55f), Vector3(1.6f, 0.38f, 0.5f) },
	};
	// The shared pivot sits at ground height, so scaling it in y raises and lowers all the drifts
	// from the ground.
	snow_drifts = add_pivot(p_home, "SnowDrifts", Vector3());
	for (int i = 0; i < 3; i++) {
		MeshInstance3D *drift = add_toon_sphere(snow_drifts, p_shader, drifts[i].position, CABIN_LIFE_WINTER_SNOW_WHITE, 0.5f);
		drift->set_scale(drifts[i].scale);
		drift->set_name("Drift" + String::num_int64(i));
	}
	snow_drifts->set_visible(false);
}

void CabinLife::update_winter_levels(float p_delta, float p_night, float p_snow) {
	// Either snow or night can bring the cold. A clear night with p_night = 1 aims for 1.25 × 0.7
	// = 0.875, enough for full frost and full icicles.
	cold_level = ease_exp(cold_level, Math::clamp(std::max(1.3f * p_snow, 1.25f * (p_night - 0.3f)), 0.0f, 1.0f), 1.1f, p_delta);
	// Quick to settle, slow to melt.
	roof_snow_level = ease_exp(roof_snow_level, p_snow, p_snow > roof_snow_level ? 0.3f : 0.055f, p_delta);
	// Frost grows while cold_level goes from 0.18 to 0.70, icicles from 0.3 to 0.8, so frost shows
	// first.
	frost_level = Math::clamp((cold_level - 0.18f) / 0.52f, 0.0f, 1.0f);
	icicle_level = Math::clamp(2.0f * (cold_level - 0.3f), 0.0f, 1.0f);
	// The levels move on without a home, so the getters stay current; the pane pointers below
	// would dangle.
	if (!dressed.get()) {
		return;
	}
	if (frost_material.is_valid()) {
		frost_material->set_albedo(Color(FROST_TINT.r, FROST_TINT.g, FROST_TINT.b, 0.82f * frost_level));
	}
	for (MeshInstance3D *pane : frost_panes) {
		if (pane) {
			pane->set_visible(frost_level > 0.02f);
		}
	}
}

void CabinLife::update_winter_pieces(float p_delta, float p_snow) {
	Node3D *home = dressed.get();
	if (!home) {
		return;
	}
	// Snow thickness runs from 15% to full, reached at a level of about 0.87; a level of 0.5 gives
	// 0.64.
	const float h = 0.15f + 0.85f * Math::clamp(1.15f * roof_snow_level, 0.0f, 1.0f);
	for (MeshInstance3D *box : roof_snow_boxes) {
		if (box) {
			box->set_visible(roof_snow_level > 0.04f);
			box->set_scale(Vector3(1, h, 1));
		}
	}

	if (snow_drifts) {
		// Drifts use one rate both ways, so they shrink much sooner than the roof snow melts.
		drift_level = ease_exp(drift_level, p_snow, 1.4f, p_delta);
		snow_drifts->set_visible(drift_level > 0.12f);
		snow_drifts->set_scale(Vector3(1, 0.35f + 0.65f * Math::clamp(drift_level, 0.0f, 1.0f), 1));
	}

	const bool icicles_show = icicle_level > 0.03f;
	for (size_t i = 0; i < icicles.size(); i++) {
		const Vector3 &shape = icicle_shapes[i];
		const float length = shape.y * icicle_level;
		icicles[i]->set_visible(icicles_show);
		// The floor keeps the scale above zero, which would leave the node with a basis that
		// cannot be inverted.
		icicles[i]->set_scale(Vector3(shape.x, std::max(0.001f, length), shape.z));
		// Grown from the top down: the cone's centre sits half its length below the anchor.
		icicles[i]->set_position(icicle_anchors[i] - Vector3(0, 0.5f * length, 0));
	}

	Node3D *ring_holder = wreath.get();
	if (ring_holder) {
		// Still under the home means the door leaf was not found yet, so the move is retried each
		// frame.
		if (ring_holder->get_parent() == home) {
			hang_wreath_on_door();
		}
		wreath_sway = 0.03f * std::sin(0.9f * time) + 0.011f * std::sin(1.7f * time + 0.6f);
		// The whole rotation is overwritten, so the quarter turn from build_wreath has to be
		// repeated here.
		ring_holder->set_rotation(Vector3(1.5708f + 0.018f * std::sin(0.7f * time + 0.4f), 0, wreath_sway));
	}
	if (wreath_material.is_valid()) {
		static const StringName albedo("albedo");
		// Snow pales the green, but m stops at 0.55, so full snow gives about (0.50, 0.59, 0.57)
		// and not white.
		const float m = Math::clamp(0.55f * roof_snow_level, 0.0f, 0.55f);
		wreath_material->set_shader_parameter(albedo, Color(0.13f + 0.67f * m, 0.27f + 0.59f * m, 0.15f + 0.77f * m, 1.0f));
	}
}

} // namespace godot
