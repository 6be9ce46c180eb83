/*
 * Instantiates the shared packed array template with String as both element and third argument,
 * keeping its constructors.
 */
#pragma once

#include <godot_cpp/variant/_standin_packed_array.hpp>
#include <godot_cpp/variant/string.hpp>

#include <cstdint>

namespace godot {

class PackedStringArray : public _standin_PackedArray<PackedStringArray, String, String> {
public:
	using _standin_PackedArray::_standin_PackedArray;
	PackedStringArray() = default;
};

} // namespace godot
