#include "sky_test_support.h"

#include <godot_cpp/classes/csg_box3d.hpp>
#include <godot_cpp/classes/gpu_particles3d.hpp>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/plane_mesh.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/shader_material.hpp>

#include <cmath>

using namespace godot;

class SkyFrameTest : public SkySceneTest {
protected:
	Ref<ShaderMaterial> lake_material;

	// "Terrain" with the lake's shader material and the shore spray's particle children.
	Node3D *add_terrain(int p_sprays) {
		Node3D *terrain = memnew(Node3D);
		terrain->set_name("Terrain");
		scene_root()->add_child(terrain);
		lake_material.instantiate();
		Ref<PlaneMesh> plane;
		plane.instantiate();
		plane->set_material(lake_material);
		MeshInstance3D *lake = memnew(MeshInstance3D);
		lake->set_name("Lake");
		lake->set_mesh(plane);
		terrain->add_child(lake);
		Node3D *spray = memnew(Node3D);
		spray->set_name("ShoreSpray");
		terrain->add_child(spray);
		for (int i = 0; i < p_sprays; i++) {
			spray->add_child(memnew(GPUParticles3D));
		}
		return terrain;
	}
};

// Clear noon: full day light, the day sky, the thinnest fog, no stars, no fireflies.
TEST_F(SkyFrameTest, ClearNoonHasTheDaysValues) {
	add_sky_scene();
	add_terrain(0);
	add_sky(0.5f);
	EXPECT_NEAR(sun->get_param(Light3D::PARAM_ENERGY), 1.08f, 1e-5f);
	EXPECT_TRUE(sun->get_rotation().is_equal_approx(Vector3(-1.15f, 0.35f, 0.0f)));
	EXPECT_EQ(sun->get_sky_mode(), DirectionalLight3D::SKY_MODE_LIGHT_AND_SKY);
	EXPECT_TRUE(sun->get_color().is_equal_approx(Color(1, 0.96f, 0.87f, 1)));
	EXPECT_TRUE(sky_mat->get_sky_top_color().is_equal_approx(Color(0.32f, 0.54f, 0.88f, 1)));
	EXPECT_TRUE(sky_mat->get_sky_horizon_color().is_equal_approx(Color(0.66f, 0.76f, 0.90f, 1)));
	EXPECT_TRUE(sky_mat->get_ground_bottom_color().is_equal_approx(Color(0.36f, 0.48f, 0.38f, 1)));
	EXPECT_EQ(sky_mat->get_ground_horizon_color(), sky_mat->get_sky_horizon_color());
	EXPECT_NEAR(env->get_fog_density(), 0.0032f, 1e-6f);
	EXPECT_NEAR(env->get_ambient_light_energy(), 0.42f, 1e-6f);
	EXPECT_TRUE(env->get_fog_light_color().is_equal_approx(Color(0.66f, 0.76f, 0.90f, 1)));
	EXPECT_FALSE(sky->stars->is_visible());
	for (CPUParticles3D *f : fireflies) {
		EXPECT_FALSE(f->is_emitting());
	}
	// The sun's direction, from its turn: pitch 1.15 up, yaw 0.35.
	const Vector3 toward_sun(std::cos(1.15f) * std::sin(0.35f), std::sin(1.15f), std::cos(1.15f) * std::cos(0.35f));
	EXPECT_TRUE(sky->sun_dir.is_equal_approx(toward_sun)) << sky->sun_dir.x << " " << sky->sun_dir.y << " " << sky->sun_dir.z;
	EXPECT_TRUE(Vector3(lake_material->get_shader_parameter("sun_dir")).is_equal_approx(toward_sun));
	EXPECT_NEAR(float(lake_material->get_shader_parameter("sun_glint")), 1.0f, 1e-6f);
	EXPECT_EQ(Color(lake_material->get_shader_parameter("glint_color")), Color(1, 0.96f, 0.86f, 1));
	EXPECT_EQ(float(lake_material->get_shader_parameter("night_glint")), 0.0f);
}

// Midnight: moonlight instead of sun, the moon high in the south-west, every star out.
TEST_F(SkyFrameTest, ClearMidnightHasTheNightsValues) {
	add_sky_scene();
	add_terrain(0);
	add_camera(Vector3(0, 2, 0));
	add_sky(0.0f);
	EXPECT_TRUE(sun->get_rotation().is_equal_approx(Vector3(-1.15f, 2.2f, 0.0f)));
	EXPECT_NEAR(sun->get_param(Light3D::PARAM_ENERGY), 0.15f, 1e-6f);
	EXPECT_EQ(sun->get_sky_mode(), DirectionalLight3D::SKY_MODE_LIGHT_ONLY);
	EXPECT_NEAR(sky->moon->get_position().y, 240.0f * std::sin(1.2f), 1e-3f);
	EXPECT_TRUE(sky->moon->is_visible());
	EXPECT_FLOAT_EQ(float(sky->moon_material->get_shader_parameter("alpha")), 1.0f);
	EXPECT_FLOAT_EQ(float(sky->moon_material->get_shader_parameter("phase")), 0.5f);
	EXPECT_FLOAT_EQ(sky->star_material->get_albedo().a, 1.0f);
	EXPECT_TRUE(sky->stars->is_visible());
	for (CPUParticles3D *f : fireflies) {
		EXPECT_TRUE(f->is_emitting());
	}
	// At night the lake glints toward the moon, as seen from the camera.
	const Vector3 to_moon = (sky->moon->get_global_position() - Vector3(0, 2, 0)).normalized();
	EXPECT_TRUE(sky->sun_dir.is_equal_approx(to_moon));
	EXPECT_NEAR(float(lake_material->get_shader_parameter("night_glint")), 1.0f, 1e-6f);
	// The moonlight streak lies 9 m from the lake point (-6, 26), toward the moon.
	const Vector3 path = sky->moon_path->get_position();
	EXPECT_NEAR(Vector2(path.x + 6.0f, path.z - 26.0f).length(), 9.0f, 1e-3f);
	EXPECT_FLOAT_EQ(path.y, -0.52f);
	EXPECT_TRUE(sky->moon_path->is_visible());

	// Clouds dim the stars, and a cloudy sky hides the moon path.
	sky->set_cloud(0.5f);
	sky->set_cloud_target(0.5f);
	tree_->step(1);
	EXPECT_NEAR(sky->star_material->get_albedo().a, 1.0f - 0.92f * 0.5f, 1e-3f);
	// The moon phase is sent once per day.
	sky->set_day_count(5);
	tree_->step(1);
	EXPECT_FLOAT_EQ(float(sky->moon_material->get_shader_parameter("phase")), 0.0f);
}

TEST_F(SkyFrameTest, SunriseKeepsTheDayBranchAtZeroEnergy) {
	add_sky_scene();
	add_sky(0.25f);
	EXPECT_NEAR(sun->get_param(Light3D::PARAM_ENERGY), 0.0f, 1e-6f);
	EXPECT_EQ(sun->get_sky_mode(), DirectionalLight3D::SKY_MODE_LIGHT_AND_SKY);
	// The full dawn glow tints the horizon.
	EXPECT_TRUE(sky_mat->get_sky_horizon_color().is_equal_approx(Color(0.06f, 0.08f, 0.15f, 1).lerp(Color(0.98f, 0.55f, 0.30f, 1), 0.75f)));
}

TEST_F(SkyFrameTest, RainAndSnowSwitchTheirEmitters) {
	add_sky_scene();
	add_terrain(3);
	Node3D *player = add_player(Vector3(10, 1, -4));
	add_sky(0.0f);
	struct Case {
		float rain;
		float snow;
		bool drizzle;
		bool downpour;
		bool snowflakes;
		bool fireflies;
	};
	const Case cases[] = {
		{ 0.5f, 0.0f, true, false, false, false },
		{ 0.9f, 0.0f, true, true, false, false },
		{ 0.1f, 0.1f, false, false, true, true },
		{ 0.0f, 0.3f, false, false, true, false },
	};
	for (const Case &c : cases) {
		sky->set_rain(c.rain);
		sky->set_rain_target(c.rain);
		sky->set_snow(c.snow);
		sky->set_snow_target(c.snow);
		tree_->step(1);
		EXPECT_EQ(sky->drizzle->is_emitting(), c.drizzle) << c.rain;
		EXPECT_EQ(sky->downpour->is_emitting(), c.downpour) << c.rain;
		EXPECT_EQ(sky->snowflakes->is_emitting(), c.snowflakes) << c.snow;
		EXPECT_EQ(fireflies[0]->is_emitting(), c.fireflies) << c.rain << " " << c.snow;
	}
	// The curtain rides 12 m above the player.
	EXPECT_TRUE(sky->rain_root->get_global_position().is_equal_approx(Vector3(10, 13, -4)));

	// Full snow: the spray stops and the glints sparkle around the player at night.
	sky->set_snow(1.0f);
	sky->set_snow_target(1.0f);
	tree_->step(1);
	Node *spray = scene_root()->get_node_or_null(NodePath("Terrain/ShoreSpray"));
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(Object::cast_to<GPUParticles3D>(spray->get_child(i))->get_amount_ratio(), 0.0f);
	}
	EXPECT_TRUE(sky->snow_glints->is_visible());
	const float glint = sky->snow_glint_material->get_albedo().a;
	EXPECT_GE(glint, 0.34f * 0.85f * 0.5f - 1e-4f);
	EXPECT_LE(glint, 0.34f * 0.85f + 1e-4f);
	EXPECT_TRUE(sky->snow_glints->get_global_position().is_equal_approx(player->get_global_position() + Vector3(0, 0.1f, 0)));
	EXPECT_NEAR(float(lake_material->get_shader_parameter("freeze_amount")), 1.0f, 1e-6f);

	// A player freed later is let go and not followed.
	memdelete(player);
	tree_->step(2);
	EXPECT_TRUE(sky->rain_root->get_global_position().is_equal_approx(Vector3(10, 13, -4)));
}

// A camera under the lake tints the view, muffles sound and thickens the fog, darker the deeper.
TEST_F(SkyFrameTest, UnderwaterViewFollowsTheCamerasDepth) {
	add_sky_scene();
	Camera3D *camera = add_camera(Vector3(0, -3, 0));
	add_sky(0.5f);
	tree_->step(180);
	EXPECT_NEAR(sky->underwater_amount, 0.34f + 0.032f * 2.5f, 1e-4f);
	EXPECT_NEAR(sky->underwater_tint->get_color().a, 0.42f, 1e-4f);
	EXPECT_TRUE(sky->underwater_bubbles->is_emitting());
	EXPECT_TRUE(sky->underwater_bubbles->get_global_position().is_equal_approx(Vector3(0, -3, 0)));
	EXPECT_NEAR(sky->underwater_lowpass->get_cutoff(), 700.0f, 1.0f);
	EXPECT_TRUE(sky->underwater_rays->is_visible());
	EXPECT_GT(sky->underwater_ambience->get_volume_db(), -60.0f);
	// The fog turns toward the lake's green-blue and thickens, on top of the day's values.
	const float k = sky->underwater_amount / 0.55f;
	EXPECT_NEAR(env->get_fog_density(), 0.0032f + (0.075f - 0.0032f) * k, 1e-5f);
	EXPECT_TRUE(env->get_fog_light_color().is_equal_approx(Color(0.66f, 0.76f, 0.90f, 1).lerp(Color(0.045f, 0.27f, 0.31f, 1), 0.85f * k)));

	camera->set_position(Vector3(0, -12, 0));
	tree_->step(60);
	EXPECT_NEAR(sky->underwater_amount, 0.55f, 1e-5f);
	EXPECT_NEAR(sky->underwater_ambience->get_volume_db(), -16.0f, 1e-3f);

	camera->set_position(Vector3(0, 3, 0));
	tree_->step(90);
	EXPECT_EQ(sky->underwater_amount, 0.0f);
	EXPECT_FALSE(sky->underwater_bubbles->is_emitting());
	EXPECT_FALSE(sky->underwater_rays->is_visible());
	EXPECT_GT(sky->underwater_lowpass->get_cutoff(), 19000.0f);
	EXPECT_NEAR(env->get_fog_density(), 0.0032f, 1e-6f);
}

// The cabin's roofed boxes keep rain and snow out and answer whether a point is indoors.
TEST_F(SkyFrameTest, CabinShelterFollowsTheCabinsPlaceAndTurn) {
	Node3D *homestead = memnew(Node3D);
	homestead->set_name("Homestead");
	scene_root()->add_child(homestead);
	Node3D *cabin = memnew(Node3D);
	cabin->set_name("Cabin");
	// Turned a quarter about the vertical, standing at (20, 1, -30).
	cabin->set_transform(Transform3D(Basis(Vector3(0, 1, 0), float(Math_PI) / 2.0f), Vector3(20, 1, -30)));
	homestead->add_child(cabin);
	standin::clear_warnings();
	add_sky(0.5f);
	EXPECT_TRUE(standin::warnings().empty());
	ASSERT_TRUE(sky->shelter_built);
	EXPECT_EQ(sky->shelter_count, 3);
	const Transform3D xf = cabin->get_global_transform();
	struct Case {
		Vector3 local;
		bool sheltered;
	};
	const Case cases[] = {
		{ Vector3(0, 1, 0), true },
		{ Vector3(0, 5.7f, 0), true },
		// Under the slope near the long wall the ceiling is lower.
		{ Vector3(4.0f, 4.5f, 0), false },
		{ Vector3(4.0f, 3.6f, 0), true },
		{ Vector3(6.0f, 2.0f, -1.0f), true },
		{ Vector3(0, 2.0f, 5.0f), true },
		{ Vector3(0, 2.0f, 6.0f), false },
		{ Vector3(9.0f, 1.0f, 0), false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(sky->is_sheltered(xf.xform(c.local)), c.sheltered) << c.local.x << " " << c.local.y << " " << c.local.z;
	}
	EXPECT_EQ(int(sky->rain_material->get_shader_parameter("shelter_count")), 3);
	EXPECT_TRUE(Vector3(sky->snow_material->get_shader_parameter("shelter_origin")).is_equal_approx(Vector3(20, 1, -30)));
	EXPECT_TRUE(Vector3(sky->rain_material->get_shader_parameter("smax1")).is_equal_approx(Vector3(7.46f, 3.2f, 0.6f)));
	EXPECT_TRUE(Vector4(sky->rain_material->get_shader_parameter("sslope0")).is_equal_approx(Vector4(2.0f / 4.4f, 0, 0, 0)));
}

TEST_F(SkyFrameTest, WithoutTheCabinTheShelterWarnsOnceAndStaysOff) {
	standin::clear_warnings();
	add_sky(0.5f);
	tree_->step(10);
	ASSERT_EQ(standin::warnings().size(), 1u);
	EXPECT_EQ(standin::warnings()[0].text, "SkyCycle: 找不到 Homestead/Cabin，屋檐遮蔽未启用（雨雪会落进屋里）");
	EXPECT_FALSE(sky->is_sheltered(Vector3(0, 1, 0)));
}

// The lamp on the stone bridge glows up toward 1.6 at night, at most 2 a second.
TEST_F(SkyFrameTest, BridgeLampGlowsAtNight) {
	Node3D *bridge = memnew(Node3D);
	bridge->set_name("StoneBridge");
	scene_root()->add_child(bridge);
	CSGBox3D *glow = memnew(CSGBox3D);
	glow->set_name("LampW_Glow");
	Ref<StandardMaterial3D> material;
	material.instantiate();
	glow->set_material(material);
	bridge->add_child(glow);
	add_sky(0.0f);
	tree_->step(30, 1.0 / 60.0);
	EXPECT_NEAR(material->get_emission_energy_multiplier(), 1.0f, 1e-3f);
	tree_->step(30, 1.0 / 60.0);
	EXPECT_NEAR(material->get_emission_energy_multiplier(), 1.6f, 1e-5f);
	sky->set_time_of_day(0.5f);
	tree_->step(60, 1.0 / 60.0);
	EXPECT_NEAR(material->get_emission_energy_multiplier(), 0.0f, 1e-5f);
}

// The main scene gives the sky its sun, environment and three firefly emitters by path, and the lake
// bridge's west lamp whose glow it drives.
TEST_F(SkyFrameTest, MainSceneGivesTheSkyItsNodes) {
	Ref<PackedScene> scene = ResourceLoader::get_singleton()->load("res://main.tscn");
	ASSERT_TRUE(scene.is_valid());
	Node *main = scene->instantiate();
	ASSERT_NE(main, nullptr);
	SkyCycle *scene_sky = Object::cast_to<SkyCycle>(main->get_node_or_null(NodePath("SkyCycle")));
	ASSERT_NE(scene_sky, nullptr);
	EXPECT_NE(Object::cast_to<DirectionalLight3D>(scene_sky->get_node_or_null(scene_sky->get_sun_path())), nullptr);
	WorldEnvironment *scene_env = Object::cast_to<WorldEnvironment>(scene_sky->get_node_or_null(scene_sky->get_env_path()));
	ASSERT_NE(scene_env, nullptr);
	ASSERT_TRUE(scene_env->get_environment().is_valid());
	ASSERT_TRUE(scene_env->get_environment()->get_sky().is_valid());
	EXPECT_TRUE(Ref<ProceduralSkyMaterial>(scene_env->get_environment()->get_sky()->get_material()).is_valid());
	for (const NodePath &path : { scene_sky->get_fireflies_path(), scene_sky->get_fireflies_b_path(), scene_sky->get_fireflies_c_path() }) {
		CPUParticles3D *swarm = Object::cast_to<CPUParticles3D>(scene_sky->get_node_or_null(path));
		ASSERT_NE(swarm, nullptr) << String(path).utf8().get_data();
		EXPECT_EQ(swarm->get_parent(), main);
		EXPECT_FALSE(swarm->is_emitting());
		// Beside the lake path, which runs from (10, 10) round to (-7, -11).
		const Vector3 p = swarm->get_position();
		EXPECT_LT(Vector2(p.x, p.z).length(), 16.0f);
	}
	CSGBox3D *glow = Object::cast_to<CSGBox3D>(scene_sky->get_node_or_null(NodePath("../StoneBridge/LampW_Glow")));
	ASSERT_NE(glow, nullptr);
	EXPECT_TRUE(Ref<StandardMaterial3D>(glow->get_material()).is_valid());
	Node3D *bridge = Object::cast_to<Node3D>(main->get_node_or_null(NodePath("StoneBridge")));
	ASSERT_NE(bridge, nullptr);
	// On the lake bridge's line, between its landings at x = -21 and 9.
	EXPECT_FLOAT_EQ(bridge->get_position().z, 26.0f);
	EXPECT_GT(glow->get_transform().origin.x + bridge->get_position().x, -21.0f);
	EXPECT_LT(glow->get_transform().origin.x + bridge->get_position().x, 9.0f);
	memdelete(main);
}
