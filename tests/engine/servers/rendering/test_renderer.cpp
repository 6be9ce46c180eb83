#include <godot_cpp/classes/array_mesh.hpp>
#include <godot_cpp/classes/base_material3d.hpp>
#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/camera3d.hpp>
#include <godot_cpp/classes/canvas_layer.hpp>
#include <godot_cpp/classes/color_rect.hpp>
#include <godot_cpp/classes/environment.hpp>
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/image_texture.hpp>
#include <godot_cpp/classes/light3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/classes/plane_mesh.hpp>
#include <godot_cpp/classes/procedural_sky_material.hpp>
#include <godot_cpp/classes/quad_mesh.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/classes/sky.hpp>
#include <godot_cpp/classes/viewport_texture.hpp>
#include <godot_cpp/classes/world_environment.hpp>
#include <gtest/gtest.h>

#include "servers/rendering/renderer.hpp"
#include "test_util.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace godot;

namespace {

const int WIDTH = 64;
const int HEIGHT = 48;
const Color BACKGROUND(0.1f, 0.2f, 0.3f, 1.0f);

int byte_of(float p_value) {
	return int(std::lround(std::clamp(p_value, 0.0f, 1.0f) * 255.0f));
}

struct Pixel {
	int r, g, b, a;
};

Pixel pixel_at(const Ref<Image> &p_image, int p_x, int p_y) {
	const PackedByteArray data = p_image->get_data();
	const uint8_t *p = data.ptr() + (size_t(p_y) * p_image->get_width() + p_x) * 4;
	return Pixel{ p[0], p[1], p[2], p[3] };
}

bool near_color(const Pixel &p_pixel, const Color &p_color, int p_tolerance = 1) {
	return std::abs(p_pixel.r - byte_of(p_color.r)) <= p_tolerance && std::abs(p_pixel.g - byte_of(p_color.g)) <= p_tolerance && std::abs(p_pixel.b - byte_of(p_color.b)) <= p_tolerance;
}

std::string renderer_describe(const Pixel &p_pixel) {
	return std::to_string(p_pixel.r) + "," + std::to_string(p_pixel.g) + "," + std::to_string(p_pixel.b);
}

// Pixels that are not the background, and their bounding box.
struct Coverage {
	int count = 0;
	int min_x = WIDTH, max_x = -1, min_y = HEIGHT, max_y = -1;
};

Coverage coverage(const Ref<Image> &p_image) {
	Coverage c;
	for (int y = 0; y < p_image->get_height(); y++) {
		for (int x = 0; x < p_image->get_width(); x++) {
			if (!near_color(pixel_at(p_image, x, y), BACKGROUND, 0)) {
				c.count++;
				c.min_x = std::min(c.min_x, x);
				c.max_x = std::max(c.max_x, x);
				c.min_y = std::min(c.min_y, y);
				c.max_y = std::max(c.max_y, y);
			}
		}
	}
	return c;
}

// Runs of non-background pixels along one row.
int runs_in_row(const Ref<Image> &p_image, int p_y) {
	int runs = 0;
	bool inside = false;
	for (int x = 0; x < p_image->get_width(); x++) {
		const bool covered = !near_color(pixel_at(p_image, x, p_y), BACKGROUND, 0);
		runs += covered && !inside;
		inside = covered;
	}
	return runs;
}

// p_count unit boxes, each at the origin until placed, with colours when p_colors.
Ref<MultiMesh> box_multimesh(int32_t p_count, bool p_colors = false) {
	Ref<BoxMesh> box;
	box.instantiate();
	Ref<MultiMesh> multimesh;
	multimesh.instantiate();
	multimesh->set_transform_format(MultiMesh::TRANSFORM_3D);
	multimesh->set_use_colors(p_colors);
	multimesh->set_mesh(box);
	multimesh->set_instance_count(p_count);
	return multimesh;
}

Ref<StandardMaterial3D> flat_material(const Color &p_color, bool p_unshaded = true) {
	Ref<StandardMaterial3D> material;
	material.instantiate();
	material->set_albedo(p_color);
	if (p_unshaded) {
		material->set_shading_mode(BaseMaterial3D::SHADING_MODE_UNSHADED);
	}
	return material;
}

} // namespace

class RendererTest : public ::testing::Test {
protected:
	std::unique_ptr<standin::TestTree> tree;
	Ref<Environment> environment;

	void SetUp() override {
		standin::initialize_engine();
		tree = std::make_unique<standin::TestTree>();
		tree->root()->set_size(Vector2i(WIDTH, HEIGHT));
		environment.instantiate();
		environment->set_background(Environment::BG_COLOR);
		environment->set_bg_color(BACKGROUND);
		environment->set_ambient_source(Environment::AMBIENT_SOURCE_COLOR);
		environment->set_ambient_light_color(Color(0.2f, 0.2f, 0.2f));
		WorldEnvironment *world = memnew(WorldEnvironment);
		world->set_environment(environment);
		tree->add(world);
	}

	void TearDown() override {
		standin::set_viewport_images_available(true);
		standin::set_render_thread_count(0);
		tree.reset();
	}

	// Looks along -Z from (0, 0, p_z).
	Camera3D *add_camera(float p_z = 3.0f) {
		Camera3D *camera = memnew(Camera3D);
		camera->set_position(Vector3(0, 0, p_z));
		tree->add(camera);
		camera->make_current();
		return camera;
	}

	MeshInstance3D *add_cube(const Vector3 &p_position, const Ref<Material> &p_material, Node *p_parent = nullptr) {
		Ref<BoxMesh> box;
		box.instantiate();
		MeshInstance3D *cube = memnew(MeshInstance3D);
		cube->set_mesh(box);
		cube->set_material_override(p_material);
		cube->set_position(p_position);
		if (p_parent) {
			p_parent->add_child(cube);
		} else {
			tree->add(cube);
		}
		return cube;
	}

	// Shines along its -Z, turned about X by p_tilt radians.
	DirectionalLight3D *add_sun(float p_energy, float p_tilt = 0.0f) {
		DirectionalLight3D *sun = memnew(DirectionalLight3D);
		sun->set_param(Light3D::PARAM_ENERGY, p_energy);
		sun->set_rotation(Vector3(p_tilt, 0, 0));
		tree->add(sun);
		return sun;
	}

	Ref<Image> render() {
		return tree->root()->get_texture()->get_image();
	}
};

TEST_F(RendererTest, ImageHasTheWindowSizeAndTheTextureIsKept) {
	Ref<ViewportTexture> texture = tree->root()->get_texture();
	EXPECT_EQ(texture.ptr(), tree->root()->get_texture().ptr());
	Ref<Image> image = texture->get_image();
	ASSERT_TRUE(image.is_valid());
	EXPECT_EQ(image->get_width(), WIDTH);
	EXPECT_EQ(image->get_height(), HEIGHT);
	EXPECT_EQ(image->get_format(), Image::FORMAT_RGBA8);
	EXPECT_EQ(texture->get_width(), WIDTH);
	// Without a camera: the background only, opaque.
	EXPECT_TRUE(near_color(pixel_at(image, 5, 5), BACKGROUND, 0));
	EXPECT_EQ(pixel_at(image, 5, 5).a, 255);

	standin::set_viewport_images_available(false);
	EXPECT_TRUE(texture->get_image().is_null());
}

struct SunCase {
	const char *name;
	float tilt;
	float lambert;
};

TEST_F(RendererTest, UnitCubeCoversItsPixelsWithTheLambertShade) {
	// fov 75 (vertical), 2.5 m to the front face: the face spans 12.5 pixels each way, so the pixel
	// centres 26..37 across and 18..29 down are inside it.
	add_camera();
	const Color albedo(0.8f, 0.4f, 0.2f);
	add_cube(Vector3(), flat_material(albedo, false));
	DirectionalLight3D *sun = add_sun(0.5f);
	const SunCase cases[] = {
		{ "head-on", 0.0f, 1.0f },
		{ "tilted 60 degrees", float(Math_PI / 3.0), 0.5f },
		{ "from behind", float(Math_PI), 0.0f },
	};
	for (const SunCase &c : cases) {
		SCOPED_TRACE(c.name);
		sun->set_rotation(Vector3(c.tilt, 0, 0));
		Ref<Image> image = render();
		const Coverage covered = coverage(image);
		EXPECT_EQ(covered.count, 144);
		EXPECT_EQ(covered.min_x, 26);
		EXPECT_EQ(covered.max_x, 37);
		EXPECT_EQ(covered.min_y, 18);
		EXPECT_EQ(covered.max_y, 29);
		const float light = 0.2f + 0.5f * c.lambert;
		const Pixel centre = pixel_at(image, 31, 23);
		EXPECT_TRUE(near_color(centre, Color(albedo.r * light, albedo.g * light, albedo.b * light))) << renderer_describe(centre);
	}
}

TEST_F(RendererTest, CullModeChoosesTheSideThatIsDrawn) {
	add_camera();
	add_sun(0.5f);
	Ref<StandardMaterial3D> material = flat_material(Color(1, 1, 1), false);
	add_cube(Vector3(), material);
	// The front face looks at the sun; the back face (seen through the culled front) gets ambient only.
	const struct {
		BaseMaterial3D::CullMode mode;
		float light;
	} cases[] = { { BaseMaterial3D::CULL_BACK, 0.7f }, { BaseMaterial3D::CULL_FRONT, 0.2f }, { BaseMaterial3D::CULL_DISABLED, 0.7f } };
	for (const auto &c : cases) {
		SCOPED_TRACE(int(c.mode));
		material->set_cull_mode(c.mode);
		const Pixel centre = pixel_at(render(), 31, 23);
		EXPECT_TRUE(near_color(centre, Color(c.light, c.light, c.light))) << renderer_describe(centre);
	}
}

TEST_F(RendererTest, NearerCubeHidesFartherOneInEitherOrder) {
	add_camera();
	const Color near(1, 0, 0);
	const Color far(0, 1, 0);
	for (bool near_first : { true, false }) {
		SCOPED_TRACE(near_first ? "nearer added first" : "farther added first");
		MeshInstance3D *a = add_cube(Vector3(0, 0, near_first ? 1.0f : -2.0f), flat_material(near_first ? near : far));
		MeshInstance3D *b = add_cube(Vector3(0, 0, near_first ? -2.0f : 1.0f), flat_material(near_first ? far : near));
		Ref<Image> image = render();
		EXPECT_TRUE(near_color(pixel_at(image, 31, 23), near)) << renderer_describe(pixel_at(image, 31, 23));
		EXPECT_EQ(coverage(image).count, 20 * 20);
		a->queue_free();
		b->queue_free();
		tree->step(1);
	}
}

TEST_F(RendererTest, HiddenNodesAndChildrenOfHiddenNodesDrawNothing) {
	add_camera();
	Node3D *parent = memnew(Node3D);
	tree->add(parent);
	MeshInstance3D *child = add_cube(Vector3(), flat_material(Color(1, 1, 0)), parent);
	ASSERT_EQ(coverage(render()).count, 144);

	child->hide();
	EXPECT_EQ(coverage(render()).count, 0);
	child->show();
	parent->hide();
	EXPECT_EQ(coverage(render()).count, 0);
	parent->show();
	EXPECT_EQ(coverage(render()).count, 144);
}

TEST_F(RendererTest, MultiMeshDrawsEachVisibleInstanceInItsColour) {
	add_camera(6.0f);
	Ref<MultiMesh> multimesh = box_multimesh(3, true);
	const Color colors[3] = { Color(1, 0, 0), Color(0, 1, 0), Color(0, 0, 1) };
	for (int i = 0; i < 3; i++) {
		multimesh->set_instance_transform(i, Transform3D(Basis(), Vector3(float(i - 1) * 2.0f, 0, 0)));
		multimesh->set_instance_color(i, colors[i]);
	}
	Ref<StandardMaterial3D> material = flat_material(Color(1, 1, 1));
	material->set_flag(BaseMaterial3D::FLAG_ALBEDO_FROM_VERTEX_COLOR, true);
	MultiMeshInstance3D *instance = memnew(MultiMeshInstance3D);
	instance->set_multimesh(multimesh);
	instance->set_material_override(material);
	tree->add(instance);

	Ref<Image> image = render();
	EXPECT_EQ(runs_in_row(image, 23), 3);
	// Instance centres at x = -2, 0, 2 m, 5.5 m away: about 11.2 pixels apart.
	EXPECT_TRUE(near_color(pixel_at(image, 20, 23), colors[0])) << renderer_describe(pixel_at(image, 20, 23));
	EXPECT_TRUE(near_color(pixel_at(image, 32, 23), colors[1])) << renderer_describe(pixel_at(image, 32, 23));
	EXPECT_TRUE(near_color(pixel_at(image, 43, 23), colors[2])) << renderer_describe(pixel_at(image, 43, 23));

	multimesh->set_visible_instance_count(2);
	EXPECT_EQ(runs_in_row(render(), 23), 2);
	multimesh->set_visible_instance_count(0);
	EXPECT_EQ(coverage(render()).count, 0);
}

TEST_F(RendererTest, SameBytesWhateverTheThreadCount) {
	add_camera(6.0f);
	add_sun(1.0f, 0.7f);
	Ref<MultiMesh> multimesh = box_multimesh(200);
	for (int i = 0; i < 200; i++) {
		const float a = float(i) * 0.37f;
		multimesh->set_instance_transform(i, Transform3D(Basis(Vector3(0, 1, 0), a).scaled(Vector3(0.3f, 0.3f, 0.3f)), Vector3(std::sin(a) * 3.0f, std::cos(a * 1.3f) * 2.0f, -float(i % 7))));
	}
	MultiMeshInstance3D *instance = memnew(MultiMeshInstance3D);
	instance->set_multimesh(multimesh);
	tree->add(instance);
	tree->root()->set_size(Vector2i(160, 120));

	standin::set_render_thread_count(1);
	const PackedByteArray one = render()->get_data();
	standin::set_render_thread_count(7);
	const PackedByteArray seven = render()->get_data();
	EXPECT_TRUE(one == seven);
}

// Quads facing the camera, one per layer: p_depths[i] metres in front of a camera at z = 3, wide enough
// to cover the view, in p_colors[i] (the material's albedo is white, times the instance colour).
MultiMeshInstance3D *quad_layers(const std::vector<float> &p_depths, const std::vector<Color> &p_colors, const Ref<StandardMaterial3D> &p_material) {
	Ref<QuadMesh> quad;
	quad.instantiate();
	Ref<MultiMesh> multimesh;
	multimesh.instantiate();
	multimesh->set_transform_format(MultiMesh::TRANSFORM_3D);
	multimesh->set_use_colors(true);
	multimesh->set_mesh(quad);
	multimesh->set_instance_count(int32_t(p_depths.size()));
	for (size_t i = 0; i < p_depths.size(); i++) {
		const float size = p_depths[i] * 4.0f;
		multimesh->set_instance_transform(int32_t(i), Transform3D(Basis().scaled(Vector3(size, size, 1.0f)), Vector3(0, 0, 3.0f - p_depths[i])));
		multimesh->set_instance_color(int32_t(i), p_colors[i]);
	}
	p_material->set_flag(BaseMaterial3D::FLAG_ALBEDO_FROM_VERTEX_COLOR, true);
	MultiMeshInstance3D *instance = memnew(MultiMeshInstance3D);
	instance->set_multimesh(multimesh);
	instance->set_material_override(p_material);
	return instance;
}

// More see-through triangles than the renderer builds at once, in scene order unlike depth order: they
// still blend farthest first over the whole frame, each with its own instance's place and colour. The
// three nearest layers are the last of the sorted list, where one batch of it ends and the next begins.
TEST_F(RendererTest, ManyBlendedLayersBlendFarthestFirstWhateverTheThreadCount) {
	add_camera();
	tree->root()->set_size(Vector2i(16, 12));
	const int layers = 8194;
	std::vector<float> depths(layers);
	std::vector<Color> colors(layers, Color(0, 0, 1, 0.5f));
	for (int i = 0; i < layers; i++) {
		// Layer rank r (0 the nearest) at 2 + r / 100 m, scattered over the scene order.
		const int rank = int((int64_t(i) * 4099) % layers);
		depths[size_t(i)] = 2.0f + float(rank) * 0.01f;
		if (rank < 3) {
			colors[size_t(i)] = rank == 0 ? Color(1, 0, 0, 0.5f) : (rank == 1 ? Color(0, 1, 0, 0.5f) : Color(1, 1, 1, 0.5f));
		}
	}
	Ref<StandardMaterial3D> material = flat_material(Color(1, 1, 1));
	material->set_transparency(BaseMaterial3D::TRANSPARENCY_ALPHA);
	tree->add(quad_layers(depths, colors, material));
	// Over the blue layers: white, then green, then red, each at half.
	const Color expected(0.625f, 0.375f, 0.25f);
	for (int threads : { 1, 7 }) {
		standin::set_render_thread_count(threads);
		Ref<Image> image = render();
		for (const auto &[x, y] : { std::pair<int, int>{ 0, 0 }, { 8, 6 }, { 15, 11 } }) {
			EXPECT_TRUE(near_color(pixel_at(image, x, y), expected, 2)) << threads << " threads, " << x << "," << y << ": " << renderer_describe(pixel_at(image, x, y));
		}
	}
}

// Counts the reports of a basis without an inverse in p_err.
size_t singular_reports(const std::string &p_err) {
	size_t reports = 0;
	for (size_t at = p_err.find("The basis is singular"); at != std::string::npos; at = p_err.find("The basis is singular", at + 1)) {
		reports++;
	}
	return reports;
}

// A see-through quad whose basis is flattened along its own normal stays on screen although the basis has
// no inverse; the renderer says so once for the item, as it reads it once, however many threads draw it.
TEST_F(RendererTest, AFlattenedSeeThroughItemIsReportedOnceWhateverTheThreadCount) {
	add_camera();
	tree->root()->set_size(Vector2i(16, 12));
	Ref<StandardMaterial3D> material = flat_material(Color(1, 0, 0, 0.5f));
	material->set_transparency(BaseMaterial3D::TRANSPARENCY_ALPHA);
	Ref<QuadMesh> quad;
	quad.instantiate();
	MeshInstance3D *flat = memnew(MeshInstance3D);
	flat->set_mesh(quad);
	flat->set_material_override(material);
	flat->set_transform(Transform3D(Basis().scaled(Vector3(20.0f, 20.0f, 0.0f)), Vector3(0, 0, 0)));
	tree->add(flat);
	for (int threads : { 1, 7 }) {
		standin::set_render_thread_count(threads);
		Ref<Image> image;
		const standin::Captured out = test_util::capture([&]() { image = render(); });
		EXPECT_EQ(singular_reports(out.err), 1u) << threads << " threads: " << out.err;
		EXPECT_FALSE(near_color(pixel_at(image, 8, 6), BACKGROUND, 0)) << threads << " threads";
	}
}

// The frame's triangles are built in chunks of a sixteenth of them per thread, and an item is read once
// per chunk it falls in: a flattened plane of 8192 triangles drawn by one thread falls in 16 chunks of
// 513 and is reported once for each.
TEST_F(RendererTest, AFlattenedItemIsReportedOncePerChunkItFallsIn) {
	add_camera();
	tree->root()->set_size(Vector2i(16, 12));
	Ref<PlaneMesh> plane;
	plane.instantiate();
	plane->set_subdivide_width(63);
	plane->set_subdivide_depth(63);
	MeshInstance3D *flat = memnew(MeshInstance3D);
	flat->set_mesh(plane);
	flat->set_material_override(flat_material(Color(1, 0, 0)));
	// Its own normal (y) squashed, then stood up to face the camera.
	flat->set_transform(Transform3D(Basis(Vector3(1, 0, 0), Math_PI / 2.0).scaled_local(Vector3(20.0f, 0.0f, 20.0f)), Vector3()));
	tree->add(flat);
	standin::set_render_thread_count(1);
	Ref<Image> image;
	const standin::Captured out = test_util::capture([&]() { image = render(); });
	EXPECT_EQ(singular_reports(out.err), 16u);
	EXPECT_TRUE(near_color(pixel_at(image, 8, 6), Color(1, 0, 0))) << renderer_describe(pixel_at(image, 8, 6));
}

// A multimesh hides its spare instances by scaling them to nothing: the engine draws nothing for them and
// reports nothing, solid or see-through, whatever the thread count; the instances beside them still show.
TEST_F(RendererTest, InstancesScaledToNothingAreLeftOutWithoutAReport) {
	add_camera(6.0f);
	Ref<MultiMesh> multimesh = box_multimesh(4);
	for (int i = 0; i < 4; i++) {
		const Basis basis = i % 2 ? Basis().scaled(Vector3()) : Basis();
		multimesh->set_instance_transform(i, Transform3D(basis, Vector3(float(i) * 2.0f - 3.0f, 0, 0)));
	}
	MultiMeshInstance3D *instance = memnew(MultiMeshInstance3D);
	instance->set_multimesh(multimesh);
	tree->add(instance);
	for (const Color &color : { Color(1, 0, 0), Color(1, 0, 0, 0.5f) }) {
		Ref<StandardMaterial3D> material = flat_material(color);
		if (color.a < 1.0f) {
			material->set_transparency(BaseMaterial3D::TRANSPARENCY_ALPHA);
		}
		instance->set_material_override(material);
		for (int threads : { 1, 7 }) {
			standin::set_render_thread_count(threads);
			Ref<Image> image;
			const standin::Captured out = test_util::capture([&]() { image = render(); });
			EXPECT_EQ(out.err, "") << threads << " threads, alpha " << color.a;
			EXPECT_EQ(runs_in_row(image, 23), 2) << threads << " threads, alpha " << color.a;
		}
	}
}

// More solid triangles than the renderer holds at once: those built first are drawn before their room is
// used again. The nearest layer comes first in the scene, a nearer one over the left half last.
TEST_F(RendererTest, EverySolidTriangleIsDrawnWhenMoreAreBuiltThanAreHeld) {
	add_camera();
	tree->root()->set_size(Vector2i(16, 12));
	const int layers = 70000;
	std::vector<float> depths(layers);
	std::vector<Color> colors(layers, Color(0, 1, 0));
	for (int i = 0; i < layers; i++) {
		depths[size_t(i)] = 3.0f + float(i) * 0.001f;
	}
	colors[0] = Color(1, 0, 0);
	tree->add(quad_layers(depths, colors, flat_material(Color(1, 1, 1))));
	MeshInstance3D *left = add_cube(Vector3(-51.0f, 0, 1.0f), flat_material(Color(0, 0, 1)));
	left->set_scale(Vector3(100.0f, 100.0f, 0.1f));
	Ref<Image> image = render();
	for (int y : { 0, 6, 11 }) {
		EXPECT_TRUE(near_color(pixel_at(image, 2, y), Color(0, 0, 1))) << renderer_describe(pixel_at(image, 2, y));
		EXPECT_TRUE(near_color(pixel_at(image, 13, y), Color(1, 0, 0))) << renderer_describe(pixel_at(image, 13, y));
	}
}

TEST_F(RendererTest, ShaderMaterialShowsItsAlbedoParameter) {
	add_camera();
	add_sun(0.5f);
	Ref<ShaderMaterial> material;
	material.instantiate();
	material->set_shader_parameter("albedo", Color(0.2f, 0.6f, 1.0f));
	add_cube(Vector3(), material);
	const Pixel centre = pixel_at(render(), 31, 23);
	EXPECT_TRUE(near_color(centre, Color(0.2f * 0.7f, 0.6f * 0.7f, 1.0f * 0.7f))) << renderer_describe(centre);
}

TEST_F(RendererTest, SkyBlendsHorizonToTopByElevation) {
	Ref<ProceduralSkyMaterial> sky_material;
	sky_material.instantiate();
	sky_material->set_sky_top_color(Color(0, 0, 1));
	sky_material->set_sky_horizon_color(Color(1, 1, 1));
	sky_material->set_sky_curve(1.0f);
	Ref<Sky> sky;
	sky.instantiate();
	sky->set_material(sky_material);
	environment->set_background(Environment::BG_SKY);
	environment->set_sky(sky);
	add_camera()->set_fov(90.0f);

	Ref<Image> image = render();
	// Row 23.5 of 48 looks 0.6 degrees up; row 0 looks about 44 degrees up. With a curve of 1 the top
	// colour's share is the elevation over 90 degrees.
	const Pixel horizon = pixel_at(image, 31, 23);
	EXPECT_TRUE(near_color(horizon, Color(0.99f, 0.99f, 1.0f), 2)) << renderer_describe(horizon);
	const Pixel top = pixel_at(image, 31, 0);
	const float share = float(std::atan(23.5 / 24.0) / (Math_PI / 2));
	EXPECT_TRUE(near_color(top, Color(1 - share, 1 - share, 1), 2)) << renderer_describe(top);
	// Below the horizon the ground colours take over.
	EXPECT_FALSE(near_color(pixel_at(image, 31, 47), Color(1 - share, 1 - share, 1), 10));
}

TEST_F(RendererTest, TransparentSurfacesBlendOverOpaqueOnesAddedLater) {
	add_camera();
	Ref<StandardMaterial3D> glass = flat_material(Color(0, 0, 1, 0.5f));
	glass->set_transparency(BaseMaterial3D::TRANSPARENCY_ALPHA);
	// The glass enters the tree first but still lands on top of the opaque cube behind it.
	add_cube(Vector3(0, 0, 1), glass);
	add_cube(Vector3(0, 0, -1), flat_material(Color(1, 0, 0)));
	Ref<Image> image = render();
	const Pixel centre = pixel_at(image, 31, 23);
	EXPECT_TRUE(near_color(centre, Color(0.5f, 0, 0.5f))) << renderer_describe(centre);
	// Where only the glass is, it blends with the background.
	const Pixel edge = pixel_at(image, 24, 23);
	EXPECT_TRUE(near_color(edge, Color(0.05f, 0.1f, 0.65f))) << renderer_describe(edge);
}

TEST_F(RendererTest, AlphaScissorCutsTexelsBelowTheThreshold) {
	add_camera();
	// Left half transparent, right half opaque white, sampled without repeating.
	Ref<Image> texels = Image::create_empty(2, 1, false, Image::FORMAT_RGBA8);
	texels->set_pixel(0, 0, Color(1, 1, 1, 0));
	texels->set_pixel(1, 0, Color(1, 1, 1, 1));
	Ref<StandardMaterial3D> material = flat_material(Color(1, 1, 1));
	material->set_texture(BaseMaterial3D::TEXTURE_ALBEDO, ImageTexture::create_from_image(texels));
	material->set_transparency(BaseMaterial3D::TRANSPARENCY_ALPHA_SCISSOR);
	material->set_flag(BaseMaterial3D::FLAG_USE_TEXTURE_REPEAT, false);
	// The front face's UVs span a third of the box atlas across; scaled by 3 they cover the texture.
	material->set_uv1_scale(Vector3(3, 1, 1));
	add_cube(Vector3(), material);
	const int covered = coverage(render()).count;
	EXPECT_GE(covered, 60);
	EXPECT_LE(covered, 84);
	material->set_transparency(BaseMaterial3D::TRANSPARENCY_DISABLED);
	EXPECT_EQ(coverage(render()).count, 144);
}

TEST_F(RendererTest, FogTurnsDistantSurfacesToTheFogColour) {
	add_camera();
	add_cube(Vector3(0, 0, -40), flat_material(Color(1, 0, 0)))->set_scale(Vector3(10, 10, 1));
	environment->set_fog_enabled(true);
	environment->set_fog_density(0.1f);
	environment->set_fog_light_color(Color(0, 1, 0));
	environment->set_fog_sky_affect(0.0f);
	Ref<Image> image = render();
	// 42.5 m away with density 0.1: exp(-4.25) of the surface is left.
	const float left = std::exp(-4.25f);
	const Pixel centre = pixel_at(image, 31, 23);
	EXPECT_TRUE(near_color(centre, Color(left, 1 - left, 0), 2)) << renderer_describe(centre);
	EXPECT_TRUE(near_color(pixel_at(image, 2, 2), BACKGROUND, 0));
}

TEST_F(RendererTest, BillboardQuadsTurnToTheCamera) {
	add_camera();
	Ref<QuadMesh> quad;
	quad.instantiate();
	Ref<StandardMaterial3D> material = flat_material(Color(1, 1, 1));
	quad->set_material(material);
	MeshInstance3D *card = memnew(MeshInstance3D);
	card->set_mesh(quad);
	tree->add(card);
	const int facing = coverage(render()).count;
	ASSERT_GT(facing, 60);
	struct Case {
		const char *name;
		BaseMaterial3D::BillboardMode mode;
		bool keep_scale;
		// The card turned edge-on (about Y) or tipped back (about X), and scaled.
		Vector3 rotation;
		float scale;
		int expected;
	};
	const Case cases[] = {
		{ "edge-on without billboard", BaseMaterial3D::BILLBOARD_DISABLED, false, Vector3(0, 1.5707964f, 0), 1.0f, 0 },
		{ "edge-on billboard", BaseMaterial3D::BILLBOARD_ENABLED, false, Vector3(0, 1.5707964f, 0), 1.0f, facing },
		{ "billboard drops the scale", BaseMaterial3D::BILLBOARD_ENABLED, false, Vector3(), 2.0f, facing },
		{ "billboard keeps the scale", BaseMaterial3D::BILLBOARD_ENABLED, true, Vector3(), 2.0f, facing * 4 },
		{ "tipped back, fixed Y stands it up", BaseMaterial3D::BILLBOARD_FIXED_Y, false, Vector3(1.5707964f, 0.7f, 0), 1.0f, facing },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		material->set_billboard_mode(c.mode);
		material->set_flag(BaseMaterial3D::FLAG_BILLBOARD_KEEP_SCALE, c.keep_scale);
		card->set_rotation(c.rotation);
		card->set_scale(Vector3(c.scale, c.scale, c.scale));
		// Pixel centres along the edges make the area of a scaled card a little more than four times.
		EXPECT_NEAR(coverage(render()).count, c.expected, c.expected / 8 + 1);
	}
}

// Screen-wide colour rects (tints, flashes) lie over the picture in layer order; the UI's smaller rects
// and hidden layers are not drawn.
TEST_F(RendererTest, ScreenWideColourRectsTintThePictureInLayerOrder) {
	auto add_rect = [&](int p_layer, const Color &p_color, bool p_full) {
		CanvasLayer *layer = memnew(CanvasLayer);
		layer->set_layer(p_layer);
		tree->add(layer);
		ColorRect *rect = memnew(ColorRect);
		rect->set_color(p_color);
		if (p_full) {
			rect->set_anchors_preset(Control::PRESET_FULL_RECT);
		} else {
			rect->set_size(Vector2(10, 10));
		}
		layer->add_child(rect);
		return layer;
	};
	add_camera();
	add_cube(Vector3(), flat_material(Color(1, 1, 1)));
	// The higher layer is drawn last though it entered the tree first.
	add_rect(5, Color(0, 0, 1, 0.5f), true);
	add_rect(2, Color(1, 0, 0, 0.5f), true);
	add_rect(9, Color(0, 1, 0, 1), false);
	CanvasLayer *hidden = add_rect(12, Color(0, 1, 0, 1), true);
	hidden->set_visible(false);
	Ref<Image> image = render();
	// White, then half red, then half blue.
	const Pixel centre = pixel_at(image, 31, 23);
	EXPECT_TRUE(near_color(centre, Color(0.5f, 0.25f, 0.75f))) << renderer_describe(centre);
	const Color background_then(BACKGROUND.r + (1 - BACKGROUND.r) * 0.5f, BACKGROUND.g * 0.5f, BACKGROUND.b * 0.5f);
	const Pixel corner = pixel_at(image, 2, 2);
	EXPECT_TRUE(near_color(corner, Color(background_then.r * 0.5f, background_then.g * 0.5f, background_then.b * 0.5f + 0.5f))) << renderer_describe(corner);
}

class RenderingResourceTest : public ::testing::Test {
protected:
	void SetUp() override { standin::initialize_engine(); }
};

namespace {

Array triangle_arrays(int p_vertices) {
	Array arrays;
	arrays.resize(Mesh::ARRAY_MAX);
	PackedVector3Array points;
	for (int i = 0; i < p_vertices; i++) {
		points.push_back(Vector3(float(i), float(i % 2), 0));
	}
	arrays[Mesh::ARRAY_VERTEX] = points;
	return arrays;
}

} // namespace

TEST_F(RenderingResourceTest, ArrayMeshRefusesInconsistentArraysAndKeepsGoodSurfaces) {
	Ref<ArrayMesh> mesh;
	mesh.instantiate();
	Array good = triangle_arrays(4);
	PackedInt32Array indices;
	for (int i : { 0, 1, 2, 2, 1, 3 }) {
		indices.push_back(i);
	}
	good[Mesh::ARRAY_INDEX] = indices;
	mesh->add_surface_from_arrays(Mesh::PRIMITIVE_TRIANGLES, good);
	ASSERT_EQ(mesh->get_surface_count(), 1);
	EXPECT_EQ(mesh->surface_get_array_len(0), 4);
	EXPECT_EQ(mesh->surface_get_array_index_len(0), 6);
	EXPECT_EQ(PackedVector3Array(mesh->surface_get_arrays(0)[Mesh::ARRAY_VERTEX]).size(), 4);

	struct Case {
		const char *name;
		Array arrays;
	};
	std::vector<Case> cases;
	Array short_array;
	short_array.resize(3);
	cases.push_back({ "fewer than ARRAY_MAX entries", short_array });
	Array no_vertices = triangle_arrays(3);
	no_vertices[Mesh::ARRAY_VERTEX] = Variant();
	cases.push_back({ "no vertex array", no_vertices });
	Array short_normals = triangle_arrays(3);
	PackedVector3Array normals;
	normals.push_back(Vector3(0, 0, 1));
	short_normals[Mesh::ARRAY_NORMAL] = normals;
	cases.push_back({ "normals shorter than vertices", short_normals });
	Array wrong_type = triangle_arrays(3);
	wrong_type[Mesh::ARRAY_COLOR] = PackedVector3Array();
	cases.push_back({ "colours of the wrong type", wrong_type });
	Array out_of_range = triangle_arrays(3);
	PackedInt32Array bad_indices;
	for (int i : { 0, 1, 3 }) {
		bad_indices.push_back(i);
	}
	out_of_range[Mesh::ARRAY_INDEX] = bad_indices;
	cases.push_back({ "index past the vertices", out_of_range });
	cases.push_back({ "vertex count not a multiple of 3", triangle_arrays(4) });
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const standin::Captured out = test_util::capture([&]() { mesh->add_surface_from_arrays(Mesh::PRIMITIVE_TRIANGLES, c.arrays); });
		EXPECT_FALSE(out.err.empty());
		EXPECT_EQ(mesh->get_surface_count(), 1);
	}

	Ref<StandardMaterial3D> material;
	material.instantiate();
	mesh->surface_set_material(0, material);
	EXPECT_EQ(mesh->surface_get_material(0).ptr(), material.ptr());
	mesh->clear_surfaces();
	EXPECT_EQ(mesh->get_surface_count(), 0);
}

TEST_F(RenderingResourceTest, MultiMeshFormatIsFixedWhileInstancesExistAndCountResetsData) {
	Ref<MultiMesh> multimesh;
	multimesh.instantiate();
	EXPECT_EQ(multimesh->get_transform_format(), MultiMesh::TRANSFORM_2D);
	EXPECT_EQ(multimesh->get_visible_instance_count(), -1);
	multimesh->set_transform_format(MultiMesh::TRANSFORM_3D);
	multimesh->set_use_colors(true);
	multimesh->set_instance_count(2);
	const Transform3D moved(Basis(), Vector3(1, 2, 3));
	multimesh->set_instance_transform(1, moved);
	multimesh->set_instance_color(1, Color(1, 0, 0));
	EXPECT_EQ(multimesh->get_instance_transform(1), moved);

	const standin::Captured refused = test_util::capture([&]() {
		multimesh->set_transform_format(MultiMesh::TRANSFORM_2D);
		multimesh->set_use_colors(false);
		multimesh->set_instance_transform(2, moved);
		multimesh->set_visible_instance_count(3);
	});
	EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n') >= 4, true) << refused.err;
	EXPECT_EQ(multimesh->get_transform_format(), MultiMesh::TRANSFORM_3D);
	EXPECT_TRUE(multimesh->is_using_colors());

	// Even the same count drops every instance's data.
	multimesh->set_instance_count(2);
	EXPECT_EQ(multimesh->get_instance_transform(1), Transform3D());
	EXPECT_EQ(multimesh->get_instance_color(1), Color(1, 1, 1, 1));

	multimesh->set_instance_count(0);
	multimesh->set_use_colors(false);
	multimesh->set_instance_count(1);
	Color color;
	const standin::Captured no_colors = test_util::capture([&]() {
		multimesh->set_instance_color(0, Color(0, 1, 0));
		color = multimesh->get_instance_color(0);
	});
	EXPECT_FALSE(no_colors.err.empty());
}

// A large multimesh gets fresh storage, first touched on several threads: whatever count it comes from,
// every instance of the new count starts as the identity, white and without custom data.
TEST_F(RenderingResourceTest, ALargeMultiMeshStartsEveryInstanceAfresh) {
	Ref<MultiMesh> multimesh;
	multimesh.instantiate();
	multimesh->set_transform_format(MultiMesh::TRANSFORM_3D);
	multimesh->set_use_colors(true);
	multimesh->set_use_custom_data(true);
	const Transform3D moved(Basis().scaled(Vector3(2, 3, 4)), Vector3(1, 2, 3));
	// Growing from nothing, shrinking, the same count again, growing, and down to a small count.
	for (const int32_t count : { 100001, 70000, 70000, 250000, 3 }) {
		multimesh->set_instance_count(count);
		ASSERT_EQ(multimesh->get_instance_count(), count);
		for (int32_t i = 0; i < count; i++) {
			ASSERT_EQ(multimesh->get_instance_transform(i), Transform3D()) << "count " << count << " instance " << i;
			ASSERT_EQ(multimesh->get_instance_color(i), Color(1, 1, 1, 1)) << "count " << count << " instance " << i;
			ASSERT_EQ(multimesh->get_instance_custom_data(i), Color(0, 0, 0, 0)) << "count " << count << " instance " << i;
		}
		for (int32_t i = 0; i < count; i += 7) {
			multimesh->set_instance_transform(i, moved);
			multimesh->set_instance_color(i, Color(1, 0, 0, 0.5f));
			multimesh->set_instance_custom_data(i, Color(0.25f, 0.5f, 0.75f, 1));
		}
	}
}

TEST_F(RenderingResourceTest, StandardMaterialPropertiesReachTheSameStateByName) {
	Ref<StandardMaterial3D> material;
	material.instantiate();
	EXPECT_EQ(material->get_albedo(), Color(1, 1, 1, 1));
	EXPECT_EQ(material->get_cull_mode(), BaseMaterial3D::CULL_BACK);
	EXPECT_EQ(material->get_shading_mode(), BaseMaterial3D::SHADING_MODE_PER_PIXEL);
	EXPECT_TRUE(material->get_flag(BaseMaterial3D::FLAG_USE_TEXTURE_REPEAT));
	EXPECT_FLOAT_EQ(material->get_roughness(), 1.0f);

	material->set("vertex_color_use_as_albedo", true);
	EXPECT_TRUE(material->get_flag(BaseMaterial3D::FLAG_ALBEDO_FROM_VERTEX_COLOR));
	material->set_flag(BaseMaterial3D::FLAG_DISABLE_FOG, true);
	EXPECT_TRUE(bool(material->get("disable_fog")));
	material->set("emission_enabled", true);
	EXPECT_TRUE(material->get_feature(BaseMaterial3D::FEATURE_EMISSION));
	material->set("albedo_color", Color(0.5f, 0.25f, 1.0f));
	EXPECT_EQ(material->get_albedo(), Color(0.5f, 0.25f, 1.0f));
	material->set("transparency", int(BaseMaterial3D::TRANSPARENCY_ALPHA_SCISSOR));
	EXPECT_EQ(material->get_transparency(), BaseMaterial3D::TRANSPARENCY_ALPHA_SCISSOR);
	Ref<ImageTexture> texture = ImageTexture::create_from_image(Image::create_empty(2, 2, false, Image::FORMAT_RGB8));
	material->set("albedo_texture", texture);
	EXPECT_EQ(material->get_texture(BaseMaterial3D::TEXTURE_ALBEDO).ptr(), texture.ptr());
}
