#pragma once

// A player on a flat floor, with the helpers its tests share: a fresh tree per test, the spawn pad of the
// real terrain's height field beside it (as an idle node), and keys pressed through the engine's input.

#include "entities/player/player.h"
#include "test_support.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/box_shape3d.hpp>
#include <godot_cpp/classes/camera3d.hpp>
#include <godot_cpp/classes/collision_shape3d.hpp>
#include <godot_cpp/classes/static_body3d.hpp>

class PlayerTest : public GameTest {
protected:
	godot::Player *player = nullptr;

	void SetUp() override {
		GameTest::SetUp();
		standin::reset_input();
	}
	void TearDown() override {
		standin::reset_input();
		GameTest::TearDown();
	}

	// A static box of p_size centred at p_centre on collision layer 1.
	godot::StaticBody3D *add_box(const godot::Vector3 &p_centre, const godot::Vector3 &p_size) {
		godot::Ref<godot::BoxShape3D> shape;
		shape.instantiate();
		shape->set_size(p_size);
		godot::CollisionShape3D *collision = memnew(godot::CollisionShape3D);
		collision->set_shape(shape);
		godot::StaticBody3D *body = memnew(godot::StaticBody3D);
		body->add_child(collision);
		body->set_position(p_centre);
		scene_root()->add_child(body);
		return body;
	}

	// A floor whose top is at p_top, 60 m square around (p_x, p_z).
	godot::StaticBody3D *add_floor(float p_x, float p_z, float p_top) {
		return add_box(godot::Vector3(p_x, p_top - 0.5f, p_z), godot::Vector3(60.0f, 1.0f, 60.0f));
	}

	// The player as the main scene gives it: a person's capsule, "Model" and "Camera3D".
	godot::Player *add_player(const godot::Vector3 &p_feet, bool p_with_model = true) {
		player = memnew(godot::Player);
		player->set_name("Player");
		player->set_position(p_feet);
		add_person_capsule(player);
		if (p_with_model) {
			godot::Node3D *model = memnew(godot::Node3D);
			model->set_name("Model");
			player->add_child(model);
		}
		godot::Camera3D *camera = memnew(godot::Camera3D);
		camera->set_name("Camera3D");
		player->add_child(camera);
		scene_root()->add_child(player);
		return player;
	}

	void press(int64_t p_key, bool p_pressed = true) { standin::input_key(p_key, p_pressed); }
	void step(int p_frames = 1) { tree_->step(p_frames); }
	float planar_speed() const {
		const godot::Vector3 v = player->get_velocity();
		return std::sqrt(v.x * v.x + v.z * v.z);
	}
};

// The player beside an idle sky and the real terrain's height field (no meshes, no collision).
class PlayerInWorldTest : public PlayerTest {
protected:
	godot::SkyCycle *sky = nullptr;
	godot::TerrainBuilder *terrain = nullptr;

	void SetUp() override {
		PlayerTest::SetUp();
		sky = add_idle<godot::SkyCycle>("SkyCycle");
		terrain = add_idle<godot::TerrainBuilder>("Terrain");
	}
};
