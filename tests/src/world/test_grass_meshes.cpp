#include "test_support.h"
#include "world/grass_meshes.h"

#include <godot_cpp/classes/mesh.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/packed_vector3_array.hpp>

#include <cmath>
#include <vector>

using namespace godot;

namespace {

struct Triangle {
	Vector3 a, b, c;
	Vector3 normal;
	Color color;
};

std::vector<Triangle> triangles_of(const Ref<ArrayMesh> &p_mesh) {
	std::vector<Triangle> result;
	Array arrays = p_mesh->surface_get_arrays(0);
	PackedVector3Array points = arrays[Mesh::ARRAY_VERTEX];
	PackedVector3Array normals = arrays[Mesh::ARRAY_NORMAL];
	PackedColorArray colors;
	if (arrays[Mesh::ARRAY_COLOR].get_type() != Variant::NIL) {
		colors = arrays[Mesh::ARRAY_COLOR];
	}
	for (int64_t i = 0; i + 2 < points.size(); i += 3) {
		Triangle triangle{ points[i], points[i + 1], points[i + 2], normals.size() > i ? normals[i] : Vector3(), colors.size() > i ? colors[i] : Color() };
		result.push_back(triangle);
	}
	return result;
}

bool same_point(const Vector3 &p_a, const Vector3 &p_b) {
	return p_a.distance_to(p_b) < 1e-6f;
}

// True when the list holds the triangle with the opposite winding: the same corners, b and c swapped
// after a rotation.
bool has_reverse(const std::vector<Triangle> &p_all, const Triangle &p_t) {
	const Vector3 rotations[3][3] = { { p_t.a, p_t.c, p_t.b }, { p_t.c, p_t.b, p_t.a }, { p_t.b, p_t.a, p_t.c } };
	for (const Triangle &other : p_all) {
		for (const auto &r : rotations) {
			if (same_point(other.a, r[0]) && same_point(other.b, r[1]) && same_point(other.c, r[2])) {
				return true;
			}
		}
	}
	return false;
}

float azimuth(const Vector3 &p_point) {
	float angle = std::atan2(p_point.z, p_point.x);
	return angle < 0.0f ? angle + 6.2831853f : angle;
}

} // namespace

class GrassMeshTest : public GameTest {};

TEST_F(GrassMeshTest, BladeRecordsSpreadAcrossTheTexture) {
	struct Case {
		int count;
		float width_factor;
	};
	for (const Case &c : { Case{ WIDE_BLADE_COUNT, WIDE_BLADE_WIDTH }, Case{ FINE_BLADE_COUNT, FINE_BLADE_WIDTH } }) {
		SCOPED_TRACE(c.count);
		const BladeStroke first = blade_stroke(0, c.count, c.width_factor);
		EXPECT_FLOAT_EQ(first.base_u, 0.08f);
		EXPECT_FLOAT_EQ(first.bend, 0.2f);
		EXPECT_FLOAT_EQ(first.height, 0.9f);
		EXPECT_FLOAT_EQ(first.width, c.width_factor);
		EXPECT_FLOAT_EQ(first.brightness, 0.98f);

		const int last_index = c.count - 1;
		const BladeStroke last = blade_stroke(last_index, c.count, c.width_factor);
		const float wave = 0.5f * std::sin(7.13f * float(last_index)) + 0.5f;
		const float r = wave - std::floor(wave);
		EXPECT_NEAR(last.base_u, 0.92f + 0.06f * (r - 0.5f), 1e-6f);
		for (int i = 0; i < c.count; i++) {
			const BladeStroke stroke = blade_stroke(i, c.count, c.width_factor);
			// Neighbours lean away from each other, and every blade stays inside the texture.
			EXPECT_EQ(stroke.bend > 0.0f, i % 2 == 0) << i;
			EXPECT_GE(std::fabs(stroke.bend), 0.14f);
			EXPECT_LT(std::fabs(stroke.bend), 0.26f);
			EXPECT_GT(stroke.base_u, 0.05f);
			EXPECT_LT(stroke.base_u, 0.95f);
			EXPECT_GE(stroke.height, 0.8f);
			EXPECT_LT(stroke.height, 1.0f);
		}
	}
}

TEST_F(GrassMeshTest, BladeTexturePixels) {
	Ref<Image> image = paint_blade_image(WIDE_BLADE_COUNT, WIDE_BLADE_WIDTH);
	ASSERT_TRUE(image.is_valid());
	ASSERT_EQ(image->get_width(), 64);
	ASSERT_EQ(image->get_height(), 128);
	ASSERT_EQ(image->get_format(), Image::FORMAT_RGBA8);

	// Every blade ends below the top row.
	for (int x = 0; x < 64; x++) {
		EXPECT_EQ(image->get_pixel(x, 0), Color(0, 0, 0, 0)) << x;
	}

	auto column = [](float p_u) { return int(std::lround(p_u * 63.0f)); };
	auto expect_grey = [&](int p_x, int p_y) {
		const Color pixel = image->get_pixel(p_x, p_y);
		EXPECT_EQ(pixel.a, 1.0f) << p_x << "," << p_y;
		EXPECT_EQ(pixel.r, pixel.g);
		EXPECT_EQ(pixel.g, pixel.b);
		EXPECT_GT(pixel.r, 0.5f);
	};
	auto expect_clear = [&](int p_x, int p_y) {
		EXPECT_EQ(image->get_pixel(p_x, p_y), Color(0, 0, 0, 0)) << p_x << "," << p_y;
	};

	// At the foot every blade stands on its base; the ground between two blades stays clear.
	const BladeStroke b0 = blade_stroke(0, WIDE_BLADE_COUNT, WIDE_BLADE_WIDTH);
	const BladeStroke b1 = blade_stroke(1, WIDE_BLADE_COUNT, WIDE_BLADE_WIDTH);
	expect_grey(column(b0.base_u), 127);
	expect_grey(column(b1.base_u), 127);
	const float gap = 0.5f * ((b0.base_u + b0.width) + (b1.base_u - b1.width));
	expect_clear(column(gap), 127);
	expect_clear(0, 127);

	// Blade 0 bends towards +u: 60 % of the way up its centre has moved from 0.08 to about 0.153.
	const int row = 58;
	expect_grey(10, row);
	expect_clear(column(b0.base_u), row);

	// The mid-rib is darker than the blade's edge at the same height.
	EXPECT_LT(image->get_pixel(5, 127).r, image->get_pixel(7, 127).r);

	Ref<ImageTexture> texture = make_blade_texture(FINE_BLADE_COUNT, FINE_BLADE_WIDTH);
	ASSERT_TRUE(texture.is_valid());
	Ref<Image> fine = texture->get_image();
	ASSERT_TRUE(fine.is_valid());
	EXPECT_TRUE(fine->has_mipmaps());
	EXPECT_EQ(fine->get_width(), 64);
	EXPECT_EQ(fine->get_height(), 128);
	// Every one of the twelve blades stands on its base, and they are narrower than the wide ones.
	for (int i = 0; i < FINE_BLADE_COUNT; i++) {
		const BladeStroke stroke = blade_stroke(i, FINE_BLADE_COUNT, FINE_BLADE_WIDTH);
		EXPECT_EQ(fine->get_pixel(column(stroke.base_u), 127).a, 1.0f) << i;
	}
	auto foot_run = [](const Ref<Image> &p_image) {
		int run = 0;
		for (int x = 0; x < 64; x++) {
			run += p_image->get_pixel(x, 127).a > 0.5f ? 1 : 0;
			if (run > 0 && p_image->get_pixel(x, 127).a < 0.5f) {
				break;
			}
		}
		return run;
	};
	EXPECT_EQ(foot_run(image), 7);
	EXPECT_EQ(foot_run(fine), 3);
}

TEST_F(GrassMeshTest, GrassCardsStandOnTheirBases) {
	struct Case {
		const char *name;
		Ref<ArrayMesh> mesh;
		int cards;
		float top_height;
	};
	const Case cases[] = {
		{ "tuft", build_grass_tuft_mesh(), 3, 0.29f },
		{ "carpet", build_carpet_blade_mesh(), 1, 0.34f },
		{ "tall grass", build_tall_grass_mesh(), 4, 1.75f },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ASSERT_TRUE(c.mesh.is_valid());
		ASSERT_EQ(c.mesh->get_surface_count(), 1);
		Array arrays = c.mesh->surface_get_arrays(0);
		PackedVector3Array points = arrays[Mesh::ARRAY_VERTEX];
		PackedVector2Array uvs = arrays[Mesh::ARRAY_TEX_UV];
		PackedVector3Array normals = arrays[Mesh::ARRAY_NORMAL];
		ASSERT_EQ(points.size(), c.cards * 6);
		EXPECT_EQ(uvs.size(), points.size());
		EXPECT_EQ(normals.size(), points.size());
		EXPECT_EQ(arrays[Mesh::ARRAY_COLOR].get_type(), Variant::NIL);
		float top = 0.0f;
		for (int64_t i = 0; i < points.size(); i++) {
			top = std::max(top, points[i].y);
			// The texture's bottom row sits on the ground, its top row at the card's top.
			EXPECT_EQ(uvs[i].y == 1.0f, points[i].y == 0.0f) << i;
		}
		EXPECT_FLOAT_EQ(top, c.top_height);
	}

	// The tuft's first card faces +z: base across x, top pushed by 0.16 · 0.29 towards +z and narrowed to 30 %.
	Array tuft = build_grass_tuft_mesh()->surface_get_arrays(0);
	PackedVector3Array points = tuft[Mesh::ARRAY_VERTEX];
	PackedVector2Array uvs = tuft[Mesh::ARRAY_TEX_UV];
	// The fan A, B, C, D gives (A, B, C) and (A, C, D).
	EXPECT_TRUE(same_point(points[0], Vector3(-0.052f, 0.0f, 0.0f)));
	EXPECT_TRUE(same_point(points[1], Vector3(0.052f, 0.0f, 0.0f)));
	EXPECT_TRUE(same_point(points[2], Vector3(0.3f * 0.052f, 0.29f, 0.16f * 0.29f)));
	EXPECT_TRUE(same_point(points[5], Vector3(-0.3f * 0.052f, 0.29f, 0.16f * 0.29f)));
	EXPECT_EQ(uvs[0], Vector2(0, 1));
	EXPECT_EQ(uvs[1], Vector2(1, 1));
	EXPECT_EQ(uvs[2], Vector2(1, 0));
	EXPECT_EQ(uvs[5], Vector2(0, 0));

	Array carpet = build_carpet_blade_mesh()->surface_get_arrays(0);
	PackedVector3Array blade = carpet[Mesh::ARRAY_VERTEX];
	EXPECT_EQ(blade[0], Vector3(-0.06f, 0.0f, 0.0f));
	EXPECT_EQ(blade[2], Vector3(0.027f, 0.34f, 0.04f));
	EXPECT_EQ(blade[5], Vector3(-0.027f, 0.34f, 0.04f));
}

TEST_F(GrassMeshTest, LilyPadIsATwoSidedDishWithANotch) {
	Ref<ArrayMesh> pad = build_lily_pad_mesh();
	ASSERT_TRUE(pad.is_valid());
	Array arrays = pad->surface_get_arrays(0);
	EXPECT_EQ(arrays[Mesh::ARRAY_COLOR].get_type(), Variant::NIL);
	EXPECT_EQ(arrays[Mesh::ARRAY_TEX_UV].get_type(), Variant::NIL);
	const std::vector<Triangle> triangles = triangles_of(pad);
	ASSERT_EQ(triangles.size(), 32u);

	float lowest_rim = 10.0f;
	float highest_rim = -10.0f;
	for (size_t i = 0; i < triangles.size(); i++) {
		const Triangle &t = triangles[i];
		SCOPED_TRACE(i);
		EXPECT_TRUE(has_reverse(triangles, t));
		EXPECT_TRUE(same_point(t.a, Vector3(0.0f, -0.022f, 0.0f)));
		for (const Vector3 &rim : { t.b, t.c }) {
			EXPECT_NEAR(Vector2(rim.x, rim.z).length(), 0.55f, 1e-5f);
			EXPECT_FLOAT_EQ(rim.y, 0.03f);
			lowest_rim = std::min(lowest_rim, azimuth(rim));
			highest_rim = std::max(highest_rim, azimuth(rim));
		}
		// One segment of 0.354 rad: no triangle spans the notch.
		float span = std::fabs(azimuth(t.b) - azimuth(t.c));
		EXPECT_NEAR(span, 5.66318512f / 16.0f, 1e-4f);
		// Flat shading: the dish's underside faces down, its top faces up.
		EXPECT_GT(std::fabs(t.normal.y), 0.99f);
	}
	EXPECT_NEAR(lowest_rim, 0.31f, 1e-5f);
	EXPECT_NEAR(highest_rim, 5.9731851f, 1e-4f);

	// The two windings of a segment have opposite normals.
	EXPECT_LT(triangles[0].normal.dot(triangles[1].normal), -0.99f);
}

TEST_F(GrassMeshTest, LotusPetalsShowBothSidesAroundAnUpwardCentre) {
	Ref<ArrayMesh> lotus = build_lotus_mesh();
	ASSERT_TRUE(lotus.is_valid());
	const std::vector<Triangle> triangles = triangles_of(lotus);
	ASSERT_EQ(triangles.size(), 8u * 6u + 6u * 2u + 8u);
	const Color yellow(0.98f, 0.84f, 0.18f, 1.0f);
	int centre = 0;
	for (size_t i = 0; i < triangles.size(); i++) {
		const Triangle &t = triangles[i];
		SCOPED_TRACE(i);
		if (i >= 60) {
			// The centre: one-sided, yellow, facing up.
			EXPECT_EQ(t.color, yellow);
			EXPECT_FALSE(has_reverse(triangles, t));
			EXPECT_GT(t.normal.y, 0.0f);
			centre++;
		} else {
			EXPECT_TRUE(has_reverse(triangles, t));
			EXPECT_NE(t.color, yellow);
		}
	}
	EXPECT_EQ(centre, 8);

	// The first outer petal points along +x: base colour pale, tip deep pink at 0.24 m.
	Array arrays = lotus->surface_get_arrays(0);
	PackedVector3Array points = arrays[Mesh::ARRAY_VERTEX];
	PackedColorArray colors = arrays[Mesh::ARRAY_COLOR];
	EXPECT_TRUE(same_point(points[0], Vector3(0.04f, 0.01f, -0.08f)));
	EXPECT_EQ(colors[0], Color(0.98f, 0.9f, 0.95f, 1.0f));
	EXPECT_TRUE(same_point(points[5], Vector3(0.24f, 0.09f, 0.0f)));
	EXPECT_EQ(colors[5], Color(0.92f, 0.35f, 0.6f, 1.0f));
}
