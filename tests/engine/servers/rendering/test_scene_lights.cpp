#include <godot_cpp/classes/base_material3d.hpp>
#include <godot_cpp/classes/camera3d.hpp>
#include <godot_cpp/classes/environment.hpp>
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/light3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/omni_light3d.hpp>
#include <godot_cpp/classes/plane_mesh.hpp>
#include <godot_cpp/classes/viewport_texture.hpp>
#include <godot_cpp/classes/world_environment.hpp>
#include <gtest/gtest.h>

#include "test_util.h"

#include <cmath>
#include <memory>

using namespace godot;

namespace {

const int SIZE = 33;

Color pixel_at(const Ref<Image> &p_image, int p_x, int p_y) {
	const PackedByteArray data = p_image->get_data();
	const uint8_t *p = data.ptr() + (size_t(p_y) * p_image->get_width() + p_x) * 4;
	return Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f);
}

::testing::AssertionResult near(const Color &p_actual, const Color &p_expected, float p_tolerance) {
	if (std::fabs(p_actual.r - p_expected.r) <= p_tolerance && std::fabs(p_actual.g - p_expected.g) <= p_tolerance && std::fabs(p_actual.b - p_expected.b) <= p_tolerance) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << "got " << p_actual.r << "," << p_actual.g << "," << p_actual.b << " want " << p_expected.r << "," << p_expected.g << "," << p_expected.b;
}

} // namespace

// No ambient light: a white, finely divided ground seen from 3 m straight above shows only the lights.
class SceneLightsTest : public ::testing::Test {
protected:
	std::unique_ptr<standin::TestTree> tree;

	void SetUp() override {
		standin::initialize_engine();
		tree = std::make_unique<standin::TestTree>();
		tree->root()->set_size(Vector2i(SIZE, SIZE));
		Ref<Environment> environment;
		environment.instantiate();
		environment->set_background(Environment::BG_COLOR);
		environment->set_bg_color(Color(0, 0, 0));
		environment->set_ambient_source(Environment::AMBIENT_SOURCE_DISABLED);
		WorldEnvironment *world = memnew(WorldEnvironment);
		world->set_environment(environment);
		tree->add(world);
		Camera3D *camera = memnew(Camera3D);
		camera->set_position(Vector3(0, 3, 0));
		camera->set_rotation(Vector3(float(-Math_PI / 2), 0, 0));
		tree->add(camera);
		camera->make_current();
		Ref<PlaneMesh> plane;
		plane.instantiate();
		plane->set_size(Vector2(8, 8));
		plane->set_subdivide_width(63);
		plane->set_subdivide_depth(63);
		Ref<StandardMaterial3D> white;
		white.instantiate();
		MeshInstance3D *ground = memnew(MeshInstance3D);
		ground->set_mesh(plane);
		ground->set_material_override(white);
		tree->add(ground);
	}

	void TearDown() override { tree.reset(); }

	Ref<Image> render() { return tree->root()->get_texture()->get_image(); }
};

TEST_F(SceneLightsTest, EveryDirectionalLightAddsItsColourTimesEnergy) {
	struct Sun {
		Color color;
		float energy;
		float tilt;
	};
	// Pointing straight down, and 60 degrees off the vertical (half the light reaches the ground).
	const Sun suns[] = { { Color(1, 0, 0), 0.5f, float(-Math_PI / 2) }, { Color(0, 0.5f, 1), 0.4f, float(-Math_PI / 6) } };
	for (const Sun &s : suns) {
		DirectionalLight3D *sun = memnew(DirectionalLight3D);
		sun->set_color(s.color);
		sun->set_param(Light3D::PARAM_ENERGY, s.energy);
		sun->set_rotation(Vector3(s.tilt, 0, 0));
		tree->add(sun);
	}
	EXPECT_TRUE(near(pixel_at(render(), 16, 16), Color(0.5f, 0.1f, 0.2f), 2.0f / 255.0f));
}

TEST_F(SceneLightsTest, OmniLightLightsItsPoolWithTheEngineFalloff) {
	OmniLight3D *lantern = memnew(OmniLight3D);
	lantern->set_position(Vector3(0, 1, 0));
	lantern->set_color(Color(1, 0.8f, 0.5f));
	lantern->set_param(Light3D::PARAM_RANGE, 2.0f);
	tree->add(lantern);
	// 1 m below the light, a quarter of the range squared: (1 - 1/16)^2 over a distance of 1.
	const float under = 0.87890625f;
	Ref<Image> image = render();
	EXPECT_TRUE(near(pixel_at(image, 16, 16), Color(under, under * 0.8f, under * 0.5f), 0.02f));
	// The corners are beyond the range.
	EXPECT_TRUE(near(pixel_at(image, 0, 0), Color(0, 0, 0), 0.0f));

	// A shorter range does not reach the ground; a hidden light gives nothing.
	lantern->set_param(Light3D::PARAM_RANGE, 0.9f);
	EXPECT_TRUE(near(pixel_at(render(), 16, 16), Color(0, 0, 0), 0.0f));
	lantern->set_param(Light3D::PARAM_RANGE, 2.0f);
	lantern->set_visible(false);
	EXPECT_TRUE(near(pixel_at(render(), 16, 16), Color(0, 0, 0), 0.0f));
}
