#pragma once

// A lake shore to fish from: the real terrain's height field, an idle sky and player as data, a director
// that records its hints, and the fishing system under test, all siblings as in the main scene.

#include "test_support.h"

#include "entities/player/player.h"
#include "systems/fishing_system.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <string>
#include <utility>
#include <vector>

namespace godot {

class FishingProbeDirector : public Node {
	GDCLASS(FishingProbeDirector, Node)

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("flash_hint", "text", "seconds"), &FishingProbeDirector::flash_hint);
		ClassDB::bind_method(D_METHOD("on_fish_caught"), &FishingProbeDirector::on_fish_caught);
	}

public:
	std::vector<std::pair<String, float>> hints;
	int fish = 0;
	void flash_hint(const String &p_text, float p_seconds) { hints.emplace_back(p_text, p_seconds); }
	void on_fish_caught() { fish++; }
};

} // namespace godot

class FishingTest : public GameTest {
protected:
	godot::TerrainBuilder *terrain = nullptr;
	godot::SkyCycle *sky = nullptr;
	godot::Player *player = nullptr;
	godot::FishingProbeDirector *director = nullptr;
	godot::FishingSystem *fishing = nullptr;

	// On the south shore, facing the home lake: the ground is dry underfoot and the water is deep
	// enough for the float 3.2 m ahead.
	static godot::Vector3 shore() { return godot::Vector3(0.0f, -0.41f, -8.5f); }

	void SetUp() override {
		GameTest::SetUp();
		standin::reset_input();
		static bool registered = false;
		if (!registered) {
			registered = true;
			godot::ClassDB::register_class<godot::FishingProbeDirector>();
		}
	}
	void TearDown() override {
		standin::reset_input();
		GameTest::TearDown();
	}

	// The neighbours first, the fishing system last; p_with_* leave one out.
	void build(bool p_with_terrain = true, bool p_with_sky = true, bool p_with_director = true) {
		if (p_with_terrain) {
			terrain = add_idle<godot::TerrainBuilder>("Terrain");
		}
		if (p_with_sky) {
			sky = add_idle<godot::SkyCycle>("SkyCycle");
		}
		player = add_idle<godot::Player>("Player");
		hold_still(player);
		godot::Vector3 feet = shore();
		if (terrain) {
			feet.y = terrain->height_at(feet.x, feet.z);
		}
		player->set_global_position(feet);
		player->facing = godot::Vector3(0.0f, 0.0f, 1.0f);
		if (p_with_director) {
			director = memnew(godot::FishingProbeDirector);
			director->set_name("GameDirector");
			scene_root()->add_child(director);
		}
		fishing = memnew(godot::FishingSystem);
		fishing->set_name("FishingSystem");
		scene_root()->add_child(fishing);
	}

	void step(int p_frames = 1) { tree_->step(p_frames); }
	void key_f(bool p_down) { standin::input_key(godot::KEY_F, p_down); }
	void key_b(bool p_down) { standin::input_key(godot::KEY_B, p_down); }
	void mouse(bool p_down) { standin::input_mouse_button(godot::MOUSE_BUTTON_LEFT, p_down); }

	// Holds F for p_frames and lets go; the release is seen on the frame after.
	void cast(int p_hold_frames) {
		key_f(true);
		step(p_hold_frames);
		key_f(false);
		step();
	}

	godot::Label *label(const char *p_name) const {
		return godot::Object::cast_to<godot::Label>(fishing->get_node_or_null(godot::NodePath(godot::String("FishingUI/") + p_name)));
	}
	std::string prompt() const { return u8(label("Prompt")->get_text()); }
	bool prompt_shown() const { return label("Prompt")->is_visible(); }
	std::string message() const { return u8(label("Message")->get_text()); }
	godot::Node3D *child3d(const char *p_path) const {
		return godot::Object::cast_to<godot::Node3D>(fishing->get_node_or_null(godot::NodePath(p_path)));
	}
	// The horizontal distance from where the cast was made to the float.
	float cast_reach() const {
		const godot::Vector3 d = fishing->spot - fishing->cast_origin;
		return godot::Vector2(d.x, d.z).length();
	}
};
