#pragma once

// A fixture with its own game folder (res://) and user folder (user://) on disk, and raw file helpers
// that bypass the engine, so tests see exactly the bytes the engine wrote or is given.

#include <godot_cpp/variant/packed_string_array.hpp>
#include <standin/harness.hpp>

#include "test_util.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

// The names as UTF-8 text, in their order, to compare with a list.
inline std::vector<std::string> list_of(const godot::PackedStringArray &p_names) {
	std::vector<std::string> out;
	for (int64_t i = 0; i < p_names.size(); i++) {
		out.push_back(test_util::u8(p_names[i]));
	}
	return out;
}

class FolderTest : public ::testing::Test {
protected:
	std::string _dir;
	std::string _user;
	std::string _res;

	void SetUp() override {
		standin::initialize_engine();
		_previous_user = standin::get_user_root();
		_previous_res = standin::get_res_root();
		_dir = test_util::fresh_test_dir("folders");
		_user = _dir + "/user";
		_res = _dir + "/game";
		std::filesystem::create_directories(_user);
		std::filesystem::create_directories(_res);
		standin::set_user_root(_user);
		standin::set_res_root(_res);
	}

	void TearDown() override {
		standin::set_user_root(_previous_user);
		standin::set_res_root(_previous_res);
		standin::reset_process_state();
	}

	// p_path is below the test folder ("user/a.cfg", "game/x.txt").
	void write_raw(const std::string &p_path, const std::string &p_bytes) const {
		const std::filesystem::path path = std::filesystem::path(_dir) / p_path;
		std::filesystem::create_directories(path.parent_path());
		std::ofstream out(path, std::ios::binary);
		out << p_bytes;
	}

	std::string read_raw(const std::string &p_path) const {
		std::ifstream in(std::filesystem::path(_dir) / p_path, std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}

	bool exists_raw(const std::string &p_path) const {
		return std::filesystem::exists(std::filesystem::path(_dir) / p_path);
	}

private:
	std::string _previous_user;
	std::string _previous_res;
};
