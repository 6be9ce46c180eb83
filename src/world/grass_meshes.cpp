/*
 * Builds plant meshes and a grass blade texture in code from fixed numbers, so the same arguments
 * give the same result on each run. The grass meshes are made of flat, tapering cards that stand
 * on y = 0 and lean to one side, with texture coordinates running from v = 1 at the ground to v =
 * 0 at the top. The blade image is painted the same way up, with the tips towards its first row.
 * The lily pad and the lotus carry no texture coordinates; the lotus is coloured per vertex
 * instead.
 */
#include "world/grass_meshes.h"

#include <godot_cpp/classes/mesh.hpp>
#include <godot_cpp/classes/surface_tool.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/packed_vector3_array.hpp>
#include <godot_cpp/variant/vector2.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace godot {

namespace {

constexpr float GRASS_MESHES_PI_F = 3.14159265358979f;

// Corners go round the card: two at the bottom, then the top one above p_b and the one above p_a.
// The fan splits it into a-b-c and a-c-d, so swapping corners would twist the card or turn its
// face.
void add_card_corners(const Ref<SurfaceTool> &p_st, const Vector3 &p_a, const Vector3 &p_b, const Vector3 &p_c, const Vector3 &p_d) {
	PackedVector3Array corners;
	corners.push_back(p_a);
	corners.push_back(p_b);
	corners.push_back(p_c);
	corners.push_back(p_d);
	PackedVector2Array uvs;
	uvs.push_back(Vector2(0.0f, 1.0f));
	uvs.push_back(Vector2(1.0f, 1.0f));
	uvs.push_back(Vector2(1.0f, 0.0f));
	uvs.push_back(Vector2(0.0f, 0.0f));
	p_st->add_triangle_fan(corners, uvs);
}

// The card's width runs along (c, 0, -s) and its lean along (s, 0, c), at right angles to it, so
// the blade tips over its flat side. At angle 0 the base lies on the x axis and the top moves
// along z by lean times height. p_top is the share of the width left at the top.
void add_card(const Ref<SurfaceTool> &p_st, const BladeCard &p_card, float p_top) {
	const float c = std::cos(p_card.angle);
	const float s = std::sin(p_card.angle);
	const float hw = p_card.half_width;
	const float push = p_card.lean * p_card.height;
	const float top_hw = p_top * hw;
	add_card_corners(p_st,
			Vector3(-hw * c, 0.0f, hw * s),
			Vector3(hw * c, 0.0f, -hw * s),
			Vector3(push * s + top_hw * c, p_card.height, push * c - top_hw * s),
			Vector3(push * s - top_hw * c, p_card.height, push * c + top_hw * s));
}

Ref<ArrayMesh> build_cards(const BladeCard *p_cards, int p_count, float p_top) {
	Ref<SurfaceTool> st;
	st.instantiate();
	st->begin(Mesh::PRIMITIVE_TRIANGLES);
	for (int i = 0; i < p_count; i++) {
		add_card(st, p_cards[i], p_top);
	}
	st->generate_normals();
	return st->commit();
}

} // namespace

Ref<ArrayMesh> build_grass_tuft_mesh() {
	static const BladeCard CARDS[] = {
		{ 0.0f, 0.16f, 0.29f, 0.052f },
		{ 2.1f, 0.3f, 0.25f, 0.048f },
		{ 4.4f, -0.24f, 0.27f, 0.05f },
	};
	// The count must match the table, because build_cards reads exactly that many entries.
	return build_cards(CARDS, 3, 0.3f);
}

Ref<ArrayMesh> build_carpet_blade_mesh() {
	Ref<SurfaceTool> st;
	st.instantiate();
	st->begin(Mesh::PRIMITIVE_TRIANGLES);
	add_card_corners(st, Vector3(-0.06f, 0.0f, 0.0f), Vector3(0.06f, 0.0f, 0.0f), Vector3(0.027f, 0.34f, 0.04f), Vector3(-0.027f, 0.34f, 0.04f));
	st->generate_normals();
	return st->commit();
}

Ref<ArrayMesh> build_tall_grass_mesh() {
	static const BladeCard CARDS[] = {
		{ 0.0f, 0.14f, 1.75f, 0.042f },
		{ 1.9f, 0.3f, 1.5f, 0.038f },
		{ 3.6f, -0.24f, 1.62f, 0.04f },
		{ 5.2f, 0.22f, 1.4f, 0.036f },
	};
	return build_cards(CARDS, 4, 0.15f);
}

// Varies each blade by a value derived from its index instead of a random generator, so repainting
// gives the same picture. Index 0 has r = 0.5, which gives base_u 0.08, bend 0.2, height 0.9 and
// brightness 0.98.
BladeStroke blade_stroke(int p_index, int p_count, float p_width_factor) {
	const float wave = 0.5f * std::sin(7.13f * static_cast<float>(p_index)) + 0.5f;
	const float r = wave - std::floor(wave);
	// A single blade would divide by zero, so it gets t = 0 and stands at the left end.
	const float t = p_count > 1 ? static_cast<float>(p_index) / static_cast<float>(p_count - 1) : 0.0f;
	BladeStroke stroke;
	// The jitter is at most 0.03 either way, so roots stay between 0.05 and 0.95 of the image
	// width.
	stroke.base_u = 0.08f + 0.84f * t + 0.06f * (r - 0.5f);
	const float bend = 0.14f + 0.12f * r;
	// Neighbouring blades bend opposite ways.
	stroke.bend = p_index % 2 == 0 ? bend : -bend;
	stroke.height = 0.8f + 0.2f * r;
	stroke.width = (0.85f + 0.3f * r) * p_width_factor;
	stroke.brightness = 0.86f + 0.24f * r;
	return stroke;
}

Ref<Image> paint_blade_image(int p_count, float p_width_factor) {
	Ref<Image> image = Image::create_empty(BLADE_IMAGE_WIDTH, BLADE_IMAGE_HEIGHT, false, Image::FORMAT_RGBA8);
	image->fill(Color(0.0f, 0.0f, 0.0f, 0.0f));
	std::vector<BladeStroke> strokes;
	for (int i = 0; i < p_count; i++) {
		// Computed once up front, because each pixel tests against all the strokes.
		strokes.push_back(blade_stroke(i, p_count, p_width_factor));
	}
	for (int y = 0; y < BLADE_IMAGE_HEIGHT; y++) {
		// Row 0 is the top of the image, so v is flipped to be 0 at the roots.
		const float v = 1.0f - static_cast<float>(y) / static_cast<float>(BLADE_IMAGE_HEIGHT - 1);
		for (int x = 0; x < BLADE_IMAGE_WIDTH; x++) {
			const float u = static_cast<float>(x) / static_cast<float>(BLADE_IMAGE_WIDTH - 1);
			// A negative value marks a pixel that no blade covers, which then stays transparent.
			float a = -1.0f;
			for (const BladeStroke &blade : strokes) {
				if (v > blade.height) {
					continue;
				}
				const float h = v / blade.height;
				// The bend grows with the square of the height, so the root stands upright: a bend
				// of 0.2 moves the middle by 0.05 and the tip by 0.2.
				const float centre = blade.base_u + blade.bend * (h * h);
				// The added 0.004 keeps the tip from vanishing and keeps hw above zero for the
				// division below.
				const float hw = (1.0f - h) * blade.width + 0.004f;
				const float d = std::fabs(u - centre);
				if (!(d < hw)) {
					continue;
				}
				// Darker along the mid-rib.
				const float shade = 0.84f + 0.16f * std::min(d / (0.35f * hw), 1.0f);
				const float value = (0.72f + 0.36f * h) * blade.brightness * shade;
				// Where blades overlap the brightest wins, so their order does not matter.
				a = std::max(a, value);
			}
			if (a >= 0.0f) {
				image->set_pixel(x, y, Color(a, a, a, 1.0f));
			}
		}
	}
	return image;
}

Ref<ImageTexture> make_blade_texture(int p_count, float p_width_factor) {
	Ref<Image> image = paint_blade_image(p_count, p_width_factor);
	// Has to come before the texture is created, which takes the image with the mipmaps it has at
	// that moment.
	image->generate_mipmaps();
	return ImageTexture::create_from_image(image);
}

Ref<ArrayMesh> build_lily_pad_mesh() {
	Ref<SurfaceTool> st;
	st.instantiate();
	st->begin(Mesh::PRIMITIVE_TRIANGLES);
	// This value turns smoothing off. The pad has both windings at the same points, and smoothing
	// would add their opposite normals together.
	st->set_smooth_group(UINT32_MAX);
	// Lower than the rim at 0.03, so the pad is a shallow bowl.
	const Vector3 centre(0.0f, -0.022f, 0.0f);
	// Sixteen segments over 5.663 rad leave the notch between 5.973 and 0.31.
	const float step = 5.66318512f / 16.0f;
	auto rim = [step](int k) {
		const float theta = 0.31f + static_cast<float>(k) * step;
		return Vector3(0.55f * std::cos(theta), 0.03f, 0.55f * std::sin(theta));
	};
	for (int k = 0; k < 16; k++) {
		const Vector3 a = rim(k);
		const Vector3 b = rim(k + 1);
		// Each segment is added twice with opposite winding, so it shows from above and below.
		st->add_vertex(centre);
		st->add_vertex(a);
		st->add_vertex(b);
		st->add_vertex(centre);
		st->add_vertex(b);
		st->add_vertex(a);
	}
	st->generate_normals();
	return st->commit();
}

Ref<ArrayMesh> build_lotus_mesh() {
	Ref<SurfaceTool> st;
	st.instantiate();
	st->begin(Mesh::PRIMITIVE_TRIANGLES);
	auto put = [&st](const Vector3 &p_point, const Color &p_color) {
		// The tool gives its current colour to the vertices added after it, so the colour has to
		// be set first.
		st->set_color(p_color);
		st->add_vertex(p_point);
	};

	const Color pale(0.98f, 0.9f, 0.95f, 1.0f);
	const Color pink(0.96f, 0.62f, 0.78f, 1.0f);
	const Color deep_pink(0.92f, 0.35f, 0.6f, 1.0f);
	for (int k = 0; k < 8; k++) {
		const float a = static_cast<float>(k) * GRASS_MESHES_PI_F / 4.0f;
		const float c = std::cos(a);
		const float s = std::sin(a);
		// The direction a quarter turn from the petal's own, used to spread its base to both
		// sides.
		const float cp = std::cos(a + GRASS_MESHES_PI_F / 2.0f);
		const float sp = std::sin(a + GRASS_MESHES_PI_F / 2.0f);
		const Vector3 p1(0.04f * c - 0.08f * cp, 0.01f, 0.04f * s - 0.08f * sp);
		const Vector3 p2(0.04f * c + 0.08f * cp, 0.01f, 0.04f * s + 0.08f * sp);
		const Vector3 p3(0.24f * c, 0.09f, 0.24f * s);
		// Sits about 0.016 above the straight line from base to tip, which gives the petal a
		// raised fold.
		const Vector3 p4(0.15f * c, 0.07f, 0.15f * s);
		struct Corner {
			const Vector3 *point;
			const Color *color;
		};
		const Corner c1{ &p1, &pale }, c2{ &p2, &pale }, c3{ &p3, &deep_pink }, c4{ &p4, &pink };
		// The three front faces, then the same three reversed, so the petal shows from both sides.
		const Corner triangles[6][3] = {
			{ c1, c2, c4 },
			{ c1, c4, c3 },
			{ c2, c3, c4 },
			{ c2, c1, c4 },
			{ c3, c4, c1 },
			{ c4, c3, c2 },
		};
		for (const auto &triangle : triangles) {
			for (const Corner &corner : triangle) {
				put(*corner.point, *corner.color);
			}
		}
	}

	const Color light_pink(0.98f, 0.85f, 0.92f, 1.0f);
	const Color inner_tip(0.94f, 0.28f, 0.55f, 1.0f);
	for (int j = 0; j < 6; j++) {
		// The 0.35 rad offset turns the inner six petals against the outer eight. They also stand
		// steeper, with tips 0.18 high and only 0.13 out.
		const float a = 0.35f + static_cast<float>(j) * GRASS_MESHES_PI_F / 3.0f;
		const float c = std::cos(a);
		const float s = std::sin(a);
		const float cp = std::cos(a + GRASS_MESHES_PI_F / 2.0f);
		const float sp = std::sin(a + GRASS_MESHES_PI_F / 2.0f);
		const Vector3 q1(0.03f * c - 0.06f * cp, 0.02f, 0.03f * s - 0.06f * sp);
		const Vector3 q2(0.03f * c + 0.06f * cp, 0.02f, 0.03f * s + 0.06f * sp);
		const Vector3 q3(0.13f * c, 0.18f, 0.13f * s);
		// One triangle per petal, then the same one reversed for the other side.
		put(q1, light_pink);
		put(q2, light_pink);
		put(q3, inner_tip);
		put(q2, light_pink);
		put(q1, light_pink);
		put(q3, inner_tip);
	}

	const Color yellow(0.98f, 0.84f, 0.18f, 1.0f);
	const Vector3 top(0.0f, 0.055f, 0.0f);
	auto ring = [](int k) {
		const float a = static_cast<float>(k) * GRASS_MESHES_PI_F / 4.0f;
		return Vector3(0.05f * std::cos(a), 0.045f, 0.05f * std::sin(a));
	};
	// A low cone of eight triangles, wound to face upwards only; ring(8) comes back to ring(0) and
	// closes it.
	for (int k = 1; k <= 8; k++) {
		put(top, yellow);
		put(ring(k - 1), yellow);
		put(ring(k), yellow);
	}

	st->generate_normals();
	return st->commit();
}

} // namespace godot
