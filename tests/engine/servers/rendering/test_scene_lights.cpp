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

#include "servers/rendering/render_checks.h"

#include <cmath>
#include <memory>

using namespace godot;

namespace {

const int SIZE = 33;

} // namespace

// No ambient light: a white, finely divided ground seen from 3 m straight above shows only the lights.
class SceneLightsTest : public ::testing::Test {
protected:
	std::unique_ptr<standin::TestTree> tree;

	void SetUp() override {
		tree = standin::flat_world(SIZE, Color(0, 0, 0), Color(0, 0, 0));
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
	EXPECT_TRUE(standin::color_near(standin::pixel_color(render(), 16, 16), Color(0.5f, 0.1f, 0.2f), 2.0f / 255.0f));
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
	EXPECT_TRUE(standin::color_near(standin::pixel_color(image, 16, 16), Color(under, under * 0.8f, under * 0.5f), 0.02f));
	// The corners are beyond the range.
	EXPECT_TRUE(standin::color_near(standin::pixel_color(image, 0, 0), Color(0, 0, 0), 0.0f));

	// A shorter range does not reach the ground; a hidden light gives nothing.
	lantern->set_param(Light3D::PARAM_RANGE, 0.9f);
	EXPECT_TRUE(standin::color_near(standin::pixel_color(render(), 16, 16), Color(0, 0, 0), 0.0f));
	lantern->set_param(Light3D::PARAM_RANGE, 2.0f);
	lantern->set_visible(false);
	EXPECT_TRUE(standin::color_near(standin::pixel_color(render(), 16, 16), Color(0, 0, 0), 0.0f));
}
