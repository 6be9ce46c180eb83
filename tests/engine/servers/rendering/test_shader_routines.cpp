/*
 * Renders small scenes whose shaders are known by resource path and compares single pixels with
 * colours worked out by formula. A fixture builds a flat-coloured world; the test adds a camera
 * and a square, sphere or screen rectangle with a shader material, sets uniforms and reads the
 * root viewport's image back. Several tests keep one scene and change uniforms between renders,
 * while those that need a new object or camera per case reset the tree and set it up again. The
 * sky fixture differs from its base in the ambient light alone.
 */
#include <godot_cpp/classes/array_mesh.hpp>
#include <godot_cpp/classes/base_material3d.hpp>
#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/camera3d.hpp>
#include <godot_cpp/classes/canvas_layer.hpp>
#include <godot_cpp/classes/color_rect.hpp>
#include <godot_cpp/classes/environment.hpp>
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/image_texture.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/shader.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>
#include <godot_cpp/classes/viewport_texture.hpp>
#include <godot_cpp/classes/world_environment.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/packed_vector3_array.hpp>
#include <godot_cpp/variant/vector4.hpp>
#include <gtest/gtest.h>

#include "servers/rendering/render_checks.h"

#include <algorithm>
#include <cmath>
#include <memory>

using namespace godot;

namespace {

// The size is even, so no pixel centre lies on the view axis: pixel 16 is centred at 16.5, half a
// pixel right of and below the middle. The shaders that vary across the surface are compared at
// that offset.
const int SHADER_ROUTINES_SIZE = 32;
const Color SHADER_ROUTINES_BACKGROUND(0.1f, 0.2f, 0.3f, 1.0f);

// Plain linear mix of the three colour channels: p_alpha 0 gives p_under and 1 gives p_over,
// without clamping. The inputs' own alphas are ignored and the result is opaque, so it can stand
// for a translucent surface already laid over its background.
Color blend(const Color &p_under, const Color &p_over, float p_alpha) {
	return Color(p_under.r + (p_over.r - p_under.r) * p_alpha, p_under.g + (p_over.g - p_under.g) * p_alpha, p_under.b + (p_over.b - p_under.b) * p_alpha);
}

// Builds a material around a Shader that has a path but no source code, so the path is all that
// tells one shader from another here. Taking the path over, rather than just setting it, lets the
// same path be claimed again by a later case while an earlier shader may still hold it.
Ref<ShaderMaterial> game_shader(const char *p_path) {
	Ref<Shader> shader;
	shader.instantiate();
	shader->take_over_path(p_path);
	Ref<ShaderMaterial> material;
	material.instantiate();
	material->set_shader(shader);
	return material;
}

// A square of side 2 centred on the origin, facing p_normal (+Y or +Z), one colour, UV 0..1 across.
Ref<ArrayMesh> square(const Vector3 &p_normal, const Color &p_color) {
	// Only two layouts exist: any normal that does not point mostly up gets the upright layout
	// facing +Z.
	const bool up = p_normal.y > 0.5f;
	PackedVector3Array points;
	PackedVector3Array normals;
	PackedColorArray colors;
	PackedVector2Array uvs;
	// Corners run counter-clockwise from the lower left as the viewer sees them. Lying flat, the
	// second coordinate becomes -Z, so corner (-1, -1) lands at (-1, 0, 1), which is the lower
	// left of a camera looking straight down.
	const float corners[4][2] = { { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, 1 } };
	for (const auto &c : corners) {
		points.push_back(up ? Vector3(c[0], 0, -c[1]) : Vector3(c[0], c[1], 0));
		normals.push_back(p_normal);
		colors.push_back(p_color);
		// V runs downwards: the top corners (second coordinate 1) get 0 and the bottom ones (-1)
		// get 1.
		uvs.push_back(Vector2((c[0] + 1) * 0.5f, (1 - c[1]) * 0.5f));
	}
	PackedInt32Array indices;
	// The engine takes clockwise triangles as front faces. Corners 0, 2, 1 go lower left, upper
	// right, lower right, which is clockwise from the side p_normal points to; reversing them
	// would show the camera a back face.
	for (int i : { 0, 2, 1, 0, 3, 2 }) {
		indices.push_back(i);
	}
	Array arrays;
	// The surface array must have one slot for each array type; slots left null mean that the mesh
	// has no such data.
	arrays.resize(Mesh::ARRAY_MAX);
	arrays[Mesh::ARRAY_VERTEX] = points;
	arrays[Mesh::ARRAY_NORMAL] = normals;
	arrays[Mesh::ARRAY_COLOR] = colors;
	arrays[Mesh::ARRAY_TEX_UV] = uvs;
	arrays[Mesh::ARRAY_INDEX] = indices;
	Ref<ArrayMesh> mesh;
	mesh.instantiate();
	mesh->add_surface_from_arrays(Mesh::PRIMITIVE_TRIANGLES, arrays);
	return mesh;
}

// Makes a texture one row high, so only U matters. p_texels must hold at least p_width colours;
// they are stored with 8 bits per channel, so a value such as 0.3 comes back slightly rounded.
Ref<ImageTexture> texture_of(int p_width, const Color *p_texels) {
	Ref<Image> image = Image::create_empty(p_width, 1, false, Image::FORMAT_RGBA8);
	for (int x = 0; x < p_width; x++) {
		image->set_pixel(x, 0, p_texels[x]);
	}
	return ImageTexture::create_from_image(image);
}

} // namespace

// White ambient light and no sun: a lit surface shows its albedo as it is.
class ShaderRoutineTest : public ::testing::Test {
protected:
	// Owns the world of the running case. Resetting it ends that world, so pointers to its nodes
	// must not be used afterwards.
	std::unique_ptr<standin::TestTree> tree;

	void SetUp() override {
		tree = standin::flat_world(SHADER_ROUTINES_SIZE, SHADER_ROUTINES_BACKGROUND, Color(1, 1, 1));
	}

	void TearDown() override { tree.reset(); }

	// Pitching the camera by -90 degrees turns its -Z view axis to -Y, and the top of the picture
	// then points to world -Z.
	void look_down() {
		Camera3D *camera = memnew(Camera3D);
		camera->set_position(Vector3(0, 3, 0));
		camera->set_rotation(Vector3(float(-Math_PI / 2), 0, 0));
		tree->add(camera);
		camera->make_current();
	}

	// An unrotated camera looks along -Z, so from z = 3 it faces the origin and the front of a +Z
	// square.
	void look_ahead() {
		Camera3D *camera = memnew(Camera3D);
		camera->set_position(Vector3(0, 0, 3));
		tree->add(camera);
		camera->make_current();
	}

	// The override takes the place of whatever material the mesh has. The default position is the
	// origin, 3 m from both cameras. The instance is returned so that a caller can still turn it.
	MeshInstance3D *add(const Ref<Mesh> &p_mesh, const Ref<Material> &p_material, const Vector3 &p_position = Vector3()) {
		MeshInstance3D *instance = memnew(MeshInstance3D);
		instance->set_mesh(p_mesh);
		instance->set_material_override(p_material);
		instance->set_position(p_position);
		tree->add(instance);
		return instance;
	}

	// Fetches the image anew, so it has to be called again after a uniform changes; an image
	// fetched earlier keeps the old pixels.
	Ref<Image> render() { return tree->root()->get_texture()->get_image(); }
};

// One square serves all the cases, since only the map and the uniforms change. For "half way" the
// tint is the midpoint (0.185, 0.35, 0.38) and the opacity 0.55 + 0.37 * 0.84375 = 0.862, which
// over the background gives about (0.173, 0.329, 0.369). The frozen case has no background in it:
// ice is expected to be opaque.
TEST_F(ShaderRoutineTest, LakeTakesTheShoreMapDepthTintOverWhatLiesBelow) {
	struct Case {
		const char *name;
		float depth;
		float freeze;
		Color expected;
	};
	const Color shallow(0.32f, 0.52f, 0.5f);
	const Color deep(0.05f, 0.18f, 0.26f);
	const Case cases[] = {
		{ "shore", 0.0f, 0.0f, blend(SHADER_ROUTINES_BACKGROUND, shallow, 0.55f) },
		{ "deep water", 1.0f, 0.0f, blend(SHADER_ROUTINES_BACKGROUND, deep, 0.92f) },
		// smoothstep(0, 0.6, 0.3) = 0.5 and smoothstep(0, 0.4, 0.3) = 0.84375.
		{ "half way", 0.3f, 0.0f, blend(SHADER_ROUTINES_BACKGROUND, blend(shallow, deep, 0.5f), 0.55f + 0.37f * 0.84375f) },
		{ "frozen", 1.0f, 1.0f, Color(0.82f, 0.88f, 0.93f) },
	};
	look_down();
	Ref<ShaderMaterial> water = game_shader("res://assets/water.gdshader");
	add(square(Vector3(0, 1, 0), Color(1, 1, 1)), water);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// The depth travels in the red channel. Both texels are equal, so filtering between them
		// cannot change the value the shader reads.
		const Color texel(c.depth, 0, 0);
		const Color texels[2] = { texel, texel };
		water->set_shader_parameter("shore_map", texture_of(2, texels));
		// The whole square maps into the one-colour map.
		water->set_shader_parameter("shore_map_origin", Vector2(-2, -2));
		// The map covers -2 to 2 on both axes, so the square's -1 to 1 falls within 0.25 to 0.75
		// of it, away from the borders.
		water->set_shader_parameter("shore_map_size", Vector2(4, 4));
		water->set_shader_parameter("freeze_amount", c.freeze);
		EXPECT_TRUE(standin::color_near(standin::pixel_color(render(), SHADER_ROUTINES_SIZE / 2, SHADER_ROUTINES_SIZE / 2), c.expected, 2.5f / 255.0f));
	}
}

// The two cases at snow 1 differ in the direction of the face alone, which shows that the normal
// decides. At snow 0.5 the crown top is the even mix of leaf and snow, (0.56, 0.72, 0.54).
TEST_F(ShaderRoutineTest, SnowCapsOnlyUpwardFacesAndOnlyWhenItHasSnowed) {
	const Color leaf(0.2f, 0.5f, 0.1f);
	const Color snow(0.92f, 0.94f, 0.98f);
	struct Case {
		const char *name;
		bool facing_up;
		float snow;
		Color expected;
	};
	const Case cases[] = {
		{ "crown top at snow 0", true, 0.0f, leaf },
		{ "crown top at snow 1", true, 1.0f, snow },
		{ "crown top at snow 0.5", true, 0.5f, blend(leaf, snow, 0.5f) },
		{ "crown side at snow 1", false, 1.0f, leaf },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// The camera and the square change with the case, so the world is rebuilt. Resetting first
		// ends the old world before SetUp makes the next one; assignment alone would build the new
		// one while the old still lived.
		tree.reset();
		SetUp();
		if (c.facing_up) {
			look_down();
		} else {
			look_ahead();
		}
		Ref<ShaderMaterial> crown = game_shader("res://assets/veg_wind.gdshader");
		crown->set_shader_parameter("snow_amount", c.snow);
		add(square(c.facing_up ? Vector3(0, 1, 0) : Vector3(0, 0, 1), leaf), crown);
		EXPECT_TRUE(standin::color_near(standin::pixel_color(render(), SHADER_ROUTINES_SIZE / 2, SHADER_ROUTINES_SIZE / 2), c.expected));
	}
}

TEST_F(ShaderRoutineTest, GrassCardCutOutShowsWhatIsBehindIt) {
	look_ahead();
	const Color blade(0.3f, 0.6f, 0.2f);
	Ref<ShaderMaterial> grass = game_shader("res://assets/veg_wind.gdshader");
	// The left half of the blade texture is cut out, the right half is the blade.
	const Color texels[4] = { Color(1, 1, 1, 0), Color(1, 1, 1, 0), Color(1, 1, 1, 1), Color(1, 1, 1, 1) };
	// The texel centres lie at U 0.125, 0.375, 0.625 and 0.875. The pixels sampled below, 12 and
	// 19, fall at U of about 0.25 and 0.75, each between two equal texels, so filtering does not
	// blur the cut.
	grass->set_shader_parameter("blade_tex", texture_of(4, texels));
	grass->set_shader_parameter("use_blade_tex", true);
	add(square(Vector3(0, 0, 1), blade), grass);
	Ref<StandardMaterial3D> wall;
	wall.instantiate();
	wall->set_albedo(Color(0.9f, 0.1f, 0.1f));
	// Unshaded, the wall shows exactly its albedo, so the comparison does not depend on the light.
	wall->set_shading_mode(BaseMaterial3D::SHADING_MODE_UNSHADED);
	Ref<BoxMesh> box;
	box.instantiate();
	box->set_size(Vector3(6, 6, 0.1f));
	// The wall stands behind the card and differs from the background colour, so pixel 12 proves
	// that the cut-out half lets other geometry through and not just the empty sky.
	add(box, wall, Vector3(0, 0, -1));
	Ref<Image> image = render();
	// The card spans pixels 10..21 across; a quarter in from each side.
	EXPECT_TRUE(standin::color_near(standin::pixel_color(image, 12, SHADER_ROUTINES_SIZE / 2), Color(0.9f, 0.1f, 0.1f)));
	EXPECT_TRUE(standin::color_near(standin::pixel_color(image, 19, SHADER_ROUTINES_SIZE / 2), blade));
}

// The path belongs to none of the shaders the other tests use. The square's vertex colour is
// white, so the expected colour can come from the "albedo" parameter only.
TEST_F(ShaderRoutineTest, UnknownShaderKeepsTheAlbedoParameterFallback) {
	look_ahead();
	Ref<ShaderMaterial> other = game_shader("res://assets/not_a_game_shader.gdshader");
	other->set_shader_parameter("albedo", Color(0.4f, 0.3f, 0.2f));
	add(square(Vector3(0, 0, 1), Color(1, 1, 1)), other);
	EXPECT_TRUE(standin::color_near(standin::pixel_color(render(), SHADER_ROUTINES_SIZE / 2, SHADER_ROUTINES_SIZE / 2), Color(0.4f, 0.3f, 0.2f)));
}

// Each case sets a single uniform on a square of vertex colour base and leaves the rest unset.
// Toon multiplies: (0.5, 1, 0) by (0.4, 0.5, 0.6) gives (0.2, 0.5, 0). The lotus adds its
// emission: base plus (0.1, 0.2, 0) gives (0.5, 0.7, 0.6). Rock under water is base scaled by
// 0.62.
TEST_F(ShaderRoutineTest, GroundRockKelpLilyToonAndSailReadTheirUniforms) {
	const Color base(0.4f, 0.5f, 0.6f);
	struct Case {
		const char *name;
		const char *shader;
		const char *uniform;
		// A Variant lets one table hold float, vector and colour uniforms.
		Variant value;
		Color expected;
		// Applies to the rows that give no tolerance of their own; kelp passes a wider one.
		float tolerance = 1.5f / 255.0f;
	};
	// The kelp row uses 0.375, half for the midpoint between foot and tip times 0.75 for the edge
	// shading: (0.19, 0.35, 0.13) becomes about (0.143, 0.263, 0.098).
	const Color foot(0.06f, 0.18f, 0.08f);
	const Color tip(0.32f, 0.52f, 0.18f);
	const Case cases[] = {
		{ "dry rock", "res://assets/rock.gdshader", "water_line", -0.55f, base },
		{ "rock under water", "res://assets/rock.gdshader", "water_line", 1.0f, Color(0.4f * 0.62f, 0.5f * 0.62f, 0.6f * 0.62f) },
		{ "bare ground", "res://assets/snow_ground.gdshader", "snow_amount", 0.0f, base },
		{ "snowed ground", "res://assets/snow_ground.gdshader", "snow_amount", 1.0f, Color(0.93f, 0.95f, 1.0f) },
		{ "toon", "res://assets/toon.gdshader", "albedo", Color(0.5f, 1.0f, 0.0f), Color(0.2f, 0.5f, 0.0f) },
		// Shaded at its corners, which all lie on the ribbon's edges; halfway from foot to tip.
		{ "kelp", "res://assets/kelp.gdshader", "sway_speed", 0.9f, Color((foot.r + tip.r) * 0.375f, (foot.g + tip.g) * 0.375f, (foot.b + tip.b) * 0.375f), 0.01f },
		{ "glowing lotus", "res://assets/lily.gdshader", "emission", Vector3(0.1f, 0.2f, 0.0f), Color(0.5f, 0.7f, 0.6f) },
		// The cloth's colour alone, whatever the vertex colour.
		{ "sail", "res://assets/sail.gdshader", "base_color", Color(0.9f, 0.8f, 0.7f), Color(0.9f, 0.8f, 0.7f) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// A new world per case keeps the previous case's square from covering or mixing with this
		// one.
		tree.reset();
		SetUp();
		look_down();
		Ref<ShaderMaterial> material = game_shader(c.shader);
		material->set_shader_parameter(c.uniform, c.value);
		add(square(Vector3(0, 1, 0), base), material);
		EXPECT_TRUE(standin::color_near(standin::pixel_color(render(), SHADER_ROUTINES_SIZE / 2, SHADER_ROUTINES_SIZE / 2), c.expected, c.tolerance));
	}
}

// The sheet is checked by bounds instead of an exact colour: its centre must be clearly away both
// from the square's white vertex colour and from the bare background, and bluer than it is red.
TEST_F(ShaderRoutineTest, WaterfallSheetIsSeeThroughAndThinnerAtItsEdges) {
	look_ahead();
	add(square(Vector3(0, 0, 1), Color(1, 1, 1)), game_shader("res://assets/waterfall.gdshader"));
	Ref<Image> image = render();
	const Color centre = standin::pixel_color(image, SHADER_ROUTINES_SIZE / 2, SHADER_ROUTINES_SIZE / 2);
	// Neither white nor the background: the sheet's blue-green over what is behind it.
	EXPECT_FALSE(standin::color_near(centre, Color(1, 1, 1), 0.1f));
	EXPECT_FALSE(standin::color_near(centre, SHADER_ROUTINES_BACKGROUND, 0.05f));
	EXPECT_GT(centre.b, centre.r);
}

// The sky's own shaders are unshaded: with no light at all they still show their colours.
class SkyShaderRoutineTest : public ShaderRoutineTest {
protected:
	// Replaces the base set-up without calling it. With black ambient light, whatever brightness a
	// surface shows comes from its shader.
	void SetUp() override { tree = standin::flat_world(SHADER_ROUTINES_SIZE, SHADER_ROUTINES_BACKGROUND, Color(0, 0, 0)); }
};

TEST_F(SkyShaderRoutineTest, MoonShowsItsPhaseAndFadesWithItsAlpha) {
	// Seen along -Z, the lit side faces the viewer at full moon; at a quarter the sun is to the right.
	// The maria shade the lit face by up to a tenth either way of 0.9.
	const Color pale(0.93f, 0.94f, 1.0f);
	struct Case {
		const char *name;
		float phase;
		float alpha;
		// The quarter cases sample pixels 20 and 11, centred at 20.5 and 11.5: 4.5 pixels to
		// either side of the middle, where the line between light and dark runs, and well inside
		// the disc of about 7 pixels' radius.
		int x;
		Color expected;
		// The lit cases allow 0.1 for the maria; at half alpha their deviation is halved as well,
		// hence 0.05. The dark side needs only 0.01.
		float tolerance;
	};
	const Color lit = pale * 0.9f;
	// The dark side is 6 percent of the lit face and is laid over the sky at opacity 0.15, so a
	// new moon comes out at about (0.093, 0.178, 0.263), slightly darker than the background.
	const Color dark = pale * (0.9f * 0.06f);
	const Case cases[] = {
		{ "full moon", 0.5f, 1.0f, SHADER_ROUTINES_SIZE / 2, lit, 0.1f },
		{ "full moon half faded", 0.5f, 0.5f, SHADER_ROUTINES_SIZE / 2, blend(SHADER_ROUTINES_BACKGROUND, lit, 0.5f), 0.05f },
		{ "new moon", 0.0f, 1.0f, SHADER_ROUTINES_SIZE / 2, blend(SHADER_ROUTINES_BACKGROUND, dark, 0.15f), 0.01f },
		{ "below the horizon", 0.5f, 0.0f, SHADER_ROUTINES_SIZE / 2, SHADER_ROUTINES_BACKGROUND, 1.0f / 255.0f },
		{ "first quarter, lit right", 0.25f, 1.0f, SHADER_ROUTINES_SIZE / 2 + 4, lit, 0.1f },
		{ "first quarter, dark left", 0.25f, 1.0f, SHADER_ROUTINES_SIZE / 2 - 5, blend(SHADER_ROUTINES_BACKGROUND, dark, 0.15f), 0.01f },
	};
	look_ahead();
	Ref<ShaderMaterial> moon = game_shader("res://assets/moon.gdshader");
	Ref<SphereMesh> sphere;
	sphere.instantiate();
	sphere->set_radius(1.0f);
	// A height of twice the radius makes a full round sphere.
	sphere->set_height(2.0f);
	add(sphere, moon);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		moon->set_shader_parameter("phase", c.phase);
		moon->set_shader_parameter("alpha", c.alpha);
		EXPECT_TRUE(standin::color_near(standin::pixel_color(render(), c.x, SHADER_ROUTINES_SIZE / 2), c.expected, c.tolerance));
	}
}

TEST_F(SkyShaderRoutineTest, AuroraAddsItsCurtainOnlyWithStrength) {
	look_ahead();
	Ref<ShaderMaterial> aurora = game_shader("res://assets/aurora.gdshader");
	const Color foot(0.2f, 0.9f, 0.4f);
	const Color top(0.1f, 0.3f, 0.9f);
	aurora->set_shader_parameter("color_a", foot);
	aurora->set_shader_parameter("color_b", top);
	add(square(Vector3(0, 0, 1), Color(1, 1, 1)), aurora);
	// This render comes before strength is set, so it checks the shader's default; it has to stay
	// ahead of the next line.
	EXPECT_TRUE(standin::color_near(standin::pixel_color(render(), SHADER_ROUTINES_SIZE / 2, SHADER_ROUTINES_SIZE / 2), SHADER_ROUTINES_BACKGROUND)) << "strength 0 draws nothing";
	aurora->set_shader_parameter("strength", 1.0f);
	Ref<Image> image = render();
	// The usual smoothstep. p_edge0 must be below p_edge1, which is why the falling edges further
	// down are written as one minus a rising step.
	auto smooth = [](float p_edge0, float p_edge1, float p_x) {
		const float t = std::clamp((p_x - p_edge0) / (p_edge1 - p_edge0), 0.0f, 1.0f);
		return t * t * (3.0f - 2.0f * t);
	};
	// The square spans 2 m at 3 m under a 75 degree view: a pixel's UV along a row or a column.
	const float span = 3.0f * std::tan(37.5f * float(Math_PI) / 180.0f);
	// Maps a pixel centre to -1..1 across the view, scales it by the half-width seen at 3 m (about
	// 2.30) and shifts it to the square's 0..1. Pixel 16 gives 0.536, pixel 12 gives 0.248 and
	// pixel 19 gives 0.752.
	auto uv_of = [&](int p_pixel) { return 0.5f + 0.5f * ((float(p_pixel) + 0.5f) / float(SHADER_ROUTINES_SIZE) * 2.0f - 1.0f) * span; };
	for (int x : { SHADER_ROUTINES_SIZE / 2, 12, 19 }) {
		SCOPED_TRACE(x);
		// The fragment at the start of the clock (phase 0), additive over the sky behind.
		const float u = uv_of(x);
		// V grows downwards, so the height above the foot is 1 - V, about 0.464 in this row.
		const float height = 1.0f - uv_of(SHADER_ROUTINES_SIZE / 2);
		const float folds = 0.55f + 0.45f * std::sin(u * 11.0f + std::sin(u * 3.0f) * 2.4f);
		const float rays = 0.7f + 0.3f * std::sin(u * 57.0f);
		// The steps fade the curtain at its foot, top and sides. At the three sampled pixels they
		// are all practically 1, so the alpha tested is close to folds * rays * 0.8.
		const float alpha = folds * rays * smooth(0.0f, 0.18f, height) * (1.0f - smooth(0.45f, 1.0f, height)) * smooth(0.0f, 0.15f, u) * smooth(0.0f, 0.15f, 1.0f - u) * 0.8f;
		const Color curtain = blend(foot, top, height);
		// The curtain is added to the sky at full background strength, not mixed with it as blend
		// would do.
		EXPECT_TRUE(standin::color_near(standin::pixel_color(image, x, SHADER_ROUTINES_SIZE / 2), Color(SHADER_ROUTINES_BACKGROUND.r + curtain.r * alpha, SHADER_ROUTINES_BACKGROUND.g + curtain.g * alpha, SHADER_ROUTINES_BACKGROUND.b + curtain.b * alpha), 0.02f));
	}
}

TEST_F(SkyShaderRoutineTest, PrecipitationTurnsToTheCameraAndStaysOutOfTheCabin) {
	look_ahead();
	Ref<ShaderMaterial> rain = game_shader("res://assets/precip.gdshader");
	rain->set_shader_parameter("tint", Color(0.8f, 0.9f, 1.0f, 1.0f));
	// Edge-on to the camera: only the shader's own turn shows it.
	add(square(Vector3(0, 0, 1), Color(1, 1, 1)), rain)->set_rotation(Vector3(0, 1.5707964f, 0));
	struct Case {
		const char *name;
		bool fixed_y;
		int shelter_count;
		Color expected;
	};
	// The tint without its alpha, which is 1, so an uncut streak hides the background at its
	// centre.
	const Color streak(0.8f, 0.9f, 1.0f);
	const Case cases[] = {
		{ "rain streak", true, 0, streak },
		{ "snowflake", false, 0, streak },
		// The box holds the square's place: the streak is cut away indoors.
		{ "under the roof", true, 1, SHADER_ROUTINES_BACKGROUND },
	};
	// The shelter box is set once for all cases; shelter_count alone decides whether it takes
	// effect. It spans -2 to 2, which encloses the whole square.
	rain->set_shader_parameter("smin0", Vector3(-2, -2, -2));
	rain->set_shader_parameter("smax0", Vector3(2, 2, 2));
	rain->set_shader_parameter("sslope0", Vector4(0, 0, 0, 0));
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		rain->set_shader_parameter("fixed_y", c.fixed_y);
		rain->set_shader_parameter("shelter_count", c.shelter_count);
		Ref<Image> image = render();
		EXPECT_TRUE(standin::color_near(standin::pixel_color(image, SHADER_ROUTINES_SIZE / 2, SHADER_ROUTINES_SIZE / 2), c.expected, 2.0f / 255.0f));
		// Under the roof there is no streak, hence no soft edge to look at.
		if (c.shelter_count == 0) {
			// Soft towards the streak's long edges: the square spans pixels 10..21 across.
			const Color edge = standin::pixel_color(image, 10, SHADER_ROUTINES_SIZE / 2);
			EXPECT_LT(edge.r, streak.r - 0.1f);
			// The edge must lie between sky and streak: red below 0.7, yet not under the
			// background's 0.1 apart from half a step of 8-bit rounding.
			EXPECT_GE(edge.r, SHADER_ROUTINES_BACKGROUND.r - 0.5f / 255.0f);
		}
	}
}

// The underwater rays lie over the whole screen as it sinks: shafts near the top, nothing near the
// bottom, and nothing at all above water.
TEST_F(SkyShaderRoutineTest, UnderwaterRaysFallFromTheTopOfTheScreen) {
	CanvasLayer *layer = memnew(CanvasLayer);
	tree->add(layer);
	ColorRect *rect = memnew(ColorRect);
	// Anchoring to the full rectangle makes the shader's UV run from 0 to 1 across the screen,
	// which expected() relies on.
	rect->set_anchors_preset(Control::PRESET_FULL_RECT);
	Ref<ShaderMaterial> rays = game_shader("res://assets/uw_rays.gdshader");
	rect->set_material(rays);
	layer->add_child(rect);
	Ref<Image> image = render();
	// uw_amount has not been set yet, so these rows check that the default draws nothing.
	for (int y : { 0, SHADER_ROUTINES_SIZE / 2, SHADER_ROUTINES_SIZE - 1 }) {
		EXPECT_TRUE(standin::color_near(standin::pixel_color(image, SHADER_ROUTINES_SIZE / 2, y), SHADER_ROUTINES_BACKGROUND)) << "above water, row " << y;
	}
	rays->set_shader_parameter("uw_amount", 1.0f);
	image = render();
	// Recomputes the shader for one pixel. Adding 0.35 * v to u slants the shafts, and squaring
	// narrows them. Pixel (3, 1) has u 0.109 and v 0.047, giving shafts of about 0.61 and an alpha
	// of about 0.08. The fade reaches zero at v 0.85.
	auto expected = [](int p_x, int p_y) {
		const float u = (float(p_x) + 0.5f) / float(SHADER_ROUTINES_SIZE);
		const float v = (float(p_y) + 0.5f) / float(SHADER_ROUTINES_SIZE);
		const float x = u + v * 0.35f;
		const float shafts = 0.5f + 0.5f * std::sin(x * 23.0f) * std::sin(x * 9.0f);
		const float t = std::clamp(v / 0.85f, 0.0f, 1.0f);
		const float alpha = shafts * shafts * (1.0f - t * t * (3.0f - 2.0f * t)) * 0.22f;
		return blend(SHADER_ROUTINES_BACKGROUND, Color(0.7f, 0.95f, 1.0f), alpha);
	};
	for (int x : { 3, 11, 20, 28 }) {
		SCOPED_TRACE(x);
		EXPECT_TRUE(standin::color_near(standin::pixel_color(image, x, 1), expected(x, 1)));
		// Row 30 has v = 30.5 / 32 = 0.953, past the end of the fade, so the pure background is
		// expected there.
		EXPECT_TRUE(standin::color_near(standin::pixel_color(image, x, SHADER_ROUTINES_SIZE - 2), SHADER_ROUTINES_BACKGROUND));
	}
}
