#pragma once

// The fixture every game test uses: the game library loaded through its entry function, as the engine
// loads it, and a fresh scene tree per test.

#include <godot_cpp/classes/node3d.hpp>
#include <gtest/gtest.h>
#include <standin/harness.hpp>

#include <string>

std::string test_temp_root();

class GameTest : public ::testing::Test {
protected:
	standin::TestTree *tree_ = nullptr;

	void SetUp() override;
	void TearDown() override;

	// A plain Node3D under the root window, for the nodes a test builds.
	godot::Node *scene_root() const { return _scene_root; }
	// Maps res:// to another folder for this test.
	void use_res_dir(const std::string &p_dir);
	// A fresh, empty folder for this test (the same one on every call within the test).
	std::string temp_dir();

private:
	godot::Node *_scene_root = nullptr;
	std::string _temp_dir;
};
