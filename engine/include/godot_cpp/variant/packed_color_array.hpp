/*
 * Instantiates the shared packed array template for Color, adding only the default constructor,
 * which is not inherited.
 */
#pragma once

#include <godot_cpp/variant/_standin_packed_array.hpp>
#include <godot_cpp/variant/color.hpp>

namespace godot {

class PackedColorArray : public _standin_PackedArray<PackedColorArray, Color> {
public:
	using _standin_PackedArray::_standin_PackedArray;
	PackedColorArray() = default;
};

} // namespace godot
