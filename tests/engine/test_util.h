#pragma once

// Small helpers the engine tests share.

#include <godot_cpp/variant/string.hpp>
#include <standin/harness.hpp>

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

} // namespace test_util
