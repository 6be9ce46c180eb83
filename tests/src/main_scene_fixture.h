#pragma once

// The game's main scene running under a root window for a whole suite, as the host starts it: built once
// and read or played by every test of the suite.

#include "test_support.h"

#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/scene_tree.hpp>

#include <filesystem>
#include <string>

struct RunningMainScene {
	standin::TestTree *tree = nullptr;
	godot::Node *main = nullptr;
	std::string user;

	// Loads the game, gives the suite a user folder of its own and steps the scene through READY and a
	// first frame.
	void open(const char *p_suite) {
		standin::initialize_engine();
		standin::load_game_extension(MIRKEL_GAME_DIR);
		standin::reset_process_state();
		standin::set_res_root(MIRKEL_GAME_DIR);
		user = test_temp_root() + "/" + p_suite;
		std::filesystem::create_directories(user + "/user");
		standin::set_user_root(user + "/user");
		tree = new standin::TestTree();
		godot::Ref<godot::PackedScene> scene = godot::ResourceLoader::get_singleton()->load("res://main.tscn");
		main = scene->instantiate();
		tree->tree()->set_current_scene(main);
		tree->add(main);
		tree->step(2);
	}

	void close() {
		delete tree;
		tree = nullptr;
		main = nullptr;
		std::error_code ec;
		std::filesystem::remove_all(user, ec);
	}
};
