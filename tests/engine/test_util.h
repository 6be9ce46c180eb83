#pragma once

// Small helpers the engine tests share.

#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/string.hpp>
#include <standin/harness.hpp>

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace test_util {

inline std::string u8(const godot::String &p_str) {
	return std::string(p_str.utf8().get_data());
}

// Runs p_fn with the engine's output captured and returns what it printed.
template <class F>
standin::Captured capture(F p_fn) {
	standin::begin_capture();
	p_fn();
	return standin::end_capture();
}

inline bool contains(const std::string &p_text, const std::string &p_part) {
	return p_text.find(p_part) != std::string::npos;
}

inline godot::PackedByteArray bytes_of(const std::string &p_text) {
	godot::PackedByteArray out;
	out.resize(int64_t(p_text.size()));
	for (size_t i = 0; i < p_text.size(); i++) {
		out.set(int64_t(i), uint8_t(p_text[i]));
	}
	return out;
}

// The engine started, and its process-wide state reset after each test.
class EngineTest : public ::testing::Test {
protected:
	void SetUp() override {
		standin::initialize_engine();
	}
	void TearDown() override {
		standin::reset_process_state();
	}
};

// A fresh folder for the running test, below MIRKEL_TEST_TMP (or /tmp) and p_group.
inline std::string fresh_test_dir(const std::string &p_group) {
	const char *base = std::getenv("MIRKEL_TEST_TMP");
	std::filesystem::path dir = std::filesystem::path(base && *base ? base : "/tmp") / p_group / ::testing::UnitTest::GetInstance()->current_test_info()->name();
	std::error_code ec;
	std::filesystem::remove_all(dir, ec);
	std::filesystem::create_directories(dir, ec);
	return dir.string();
}

} // namespace test_util
