#include "test_support.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

void load_game_once() {
	static bool loaded = false;
	if (loaded) {
		return;
	}
	loaded = true;
	standin::initialize_engine();
	standin::ExtensionLoadResult result = standin::load_game_extension(MIRKEL_GAME_DIR);
	if (!result.ok) {
		ADD_FAILURE() << "the game library did not load: " << result.error;
	}
}

} // namespace

std::string test_temp_root() {
	const char *base = std::getenv("MIRKEL_TEST_TMP");
	std::string root = base && *base ? base : "/tmp/mirkel_tests";
	return root + "/" + std::to_string(getpid());
}

void GameTest::SetUp() {
	load_game_once();
	standin::reset_process_state();
	standin::set_res_root(MIRKEL_GAME_DIR);
	standin::set_user_root(temp_dir() + "/user");
	std::filesystem::create_directories(temp_dir() + "/user");
	tree_ = new standin::TestTree();
	_scene_root = memnew(godot::Node3D);
	_scene_root->set_name("Main");
	tree_->add(_scene_root);
}

void GameTest::TearDown() {
	delete tree_;
	tree_ = nullptr;
	if (!_temp_dir.empty()) {
		std::error_code ec;
		std::filesystem::remove_all(_temp_dir, ec);
	}
}

void GameTest::use_res_dir(const std::string &p_dir) {
	standin::set_res_root(p_dir);
}

std::string GameTest::temp_dir() {
	if (_temp_dir.empty()) {
		const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
		std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "test";
		_temp_dir = test_temp_root() + "/" + name;
		std::error_code ec;
		std::filesystem::remove_all(_temp_dir, ec);
		std::filesystem::create_directories(_temp_dir);
	}
	return _temp_dir;
}
