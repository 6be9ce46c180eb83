/*
 * Lets StringName be a key in the standard unordered containers.
 */
#pragma once

#include <godot_cpp/variant/string_name.hpp>

#include <functional>

template <>
struct std::hash<godot::StringName> {
	// The cast to uint32_t keeps the result within 32 bits, so a negative hash would not be
	// sign-extended.
	size_t operator()(const godot::StringName &p_name) const { return size_t(uint32_t(p_name.hash())); }
};
