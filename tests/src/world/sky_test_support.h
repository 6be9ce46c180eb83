#pragma once

// A scene for the sky: the nodes its paths and lookups name, made in the test, and the sky added last
// so its READY finds them.

#include "test_support.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/camera3d.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/directional_light3d.hpp>
#include <godot_cpp/classes/environment.hpp>
#include <godot_cpp/classes/procedural_sky_material.hpp>
#include <godot_cpp/classes/sky.hpp>
#include <godot_cpp/classes/world_environment.hpp>

#include <cstdlib>
#include <vector>

class SkySceneTest : public GameTest {
protected:
	godot::DirectionalLight3D *sun = nullptr;
	godot::WorldEnvironment *world_env = nullptr;
	godot::Ref<godot::Environment> env;
	godot::Ref<godot::ProceduralSkyMaterial> sky_mat;
	godot::CPUParticles3D *fireflies[3] = {};
	godot::SkyCycle *sky = nullptr;
	std::vector<const char *> switches;

	void TearDown() override {
		for (const char *name : switches) {
			unsetenv(name);
		}
		GameTest::TearDown();
	}

	// Sets a debug switch for this test only.
	void set_switch(const char *p_name, const char *p_value) {
		setenv(p_name, p_value, 1);
		switches.push_back(p_name);
	}

	// Sun, environment with a procedural sky and three firefly emitters under the scene root.
	void add_sky_scene() {
		sun = memnew(godot::DirectionalLight3D);
		sun->set_name("Sun");
		scene_root()->add_child(sun);
		sky_mat.instantiate();
		godot::Ref<godot::Sky> sky_resource;
		sky_resource.instantiate();
		sky_resource->set_material(sky_mat);
		env.instantiate();
		env->set_sky(sky_resource);
		world_env = memnew(godot::WorldEnvironment);
		world_env->set_name("WorldEnvironment");
		world_env->set_environment(env);
		scene_root()->add_child(world_env);
		const char *names[3] = { "Fireflies", "FirefliesB", "FirefliesC" };
		for (int i = 0; i < 3; i++) {
			fireflies[i] = memnew(godot::CPUParticles3D);
			fireflies[i]->set_name(names[i]);
			scene_root()->add_child(fireflies[i]);
		}
	}

	// The sky under the scene root, its paths set as the main scene sets them, at p_time of day.
	godot::SkyCycle *add_sky(float p_time = 0.32f) {
		sky = memnew(godot::SkyCycle);
		sky->set_name("SkyCycle");
		sky->set_sun_path(godot::NodePath("../Sun"));
		sky->set_env_path(godot::NodePath("../WorldEnvironment"));
		sky->set_fireflies_path(godot::NodePath("../Fireflies"));
		sky->set_fireflies_b_path(godot::NodePath("../FirefliesB"));
		sky->set_fireflies_c_path(godot::NodePath("../FirefliesC"));
		sky->set_time_of_day(p_time);
		scene_root()->add_child(sky);
		return sky;
	}

	// A stand-in for "Player": the sky only follows its global position.
	godot::Node3D *add_player(const godot::Vector3 &p_position) {
		godot::Node3D *player = memnew(godot::Node3D);
		player->set_name("Player");
		player->set_position(p_position);
		scene_root()->add_child(player);
		return player;
	}

	// A current camera at p_position looking along -Z.
	godot::Camera3D *add_camera(const godot::Vector3 &p_position) {
		godot::Camera3D *camera = memnew(godot::Camera3D);
		camera->set_position(p_position);
		scene_root()->add_child(camera);
		camera->make_current();
		return camera;
	}
};
